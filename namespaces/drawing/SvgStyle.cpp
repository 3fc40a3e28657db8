/*
 * Describes the "style" element: its text runs, comments and processing instructions share one
 * list, and unclaimed attributes are kept.
 */
#include "namespaces/drawing/SvgStyle.h"

#include "namespaces/drawing/SvgNamespace.h"

COREKIT_DESCRIBE_XML_ELEMENT(SvgStyle, SvgNamespace(), u"style") {
    c.TextChildren(&SvgStyle::content, SvgNamespace());
    c.CommentChildren(&SvgStyle::content, SvgNamespace());
    c.ProcessingInstructionChildren(&SvgStyle::content, SvgNamespace());
    c.OtherAttributes(&SvgStyle::others);
}
