#include "namespaces/drawing/SvgElement.h"

#include "namespaces/drawing/SvgNamespace.h"

COREKIT_DESCRIBE_XML_ABSTRACT(SvgElement, SvgNamespace()) {
    c.Attribute(&SvgElement::id, u"id");
    // Without a class attribute the style lookup asks the rules of the
    // element name.
    c.Attribute(&SvgElement::classes, u"class");
    c.Attribute(&SvgElement::style, u"style");
    c.Group(&SvgElement::presentation, u"presentation");
    c.OtherAttributes(&SvgElement::others);
    // After the slots of derived classes: text runs, then whatever no slot
    // took. White space between children is text too, comments and processing
    // instructions are kept among them, so an element comes
    // back laid out as it was.
    c.TextChildren(&SvgElement::children, SvgNamespace());
    c.CommentChildren(&SvgElement::children, SvgNamespace());
    c.ProcessingInstructionChildren(&SvgElement::children, SvgNamespace());
    c.AnyChild(&SvgElement::children);
}
