/*
 * Registers "text" in the SVG namespace with attributes x and y; text, comment,
 * processing-instruction and other child nodes go into `content`.
 */
#include "namespaces/drawing/SvgText.h"

#include "namespaces/drawing/SvgNamespace.h"

COREKIT_DESCRIBE_XML_ELEMENT(SvgText, SvgNamespace(), u"text") {
    c.Attribute(&SvgText::x, u"x");
    c.Attribute(&SvgText::y, u"y");
    c.TextChildren(&SvgText::content, SvgNamespace());
    c.CommentChildren(&SvgText::content, SvgNamespace());
    c.ProcessingInstructionChildren(&SvgText::content, SvgNamespace());
    c.AnyChild(&SvgText::content);
}
