#include "namespaces/drawing/SvgContainer.h"

#include "namespaces/drawing/SvgNamespace.h"

COREKIT_DESCRIBE_XML_ABSTRACT(SvgContainer, SvgNamespace()) {
    c.Children(&SvgContainer::children, SvgNamespace(),
               {u"g", u"rect", u"circle", u"line", u"text", u"style"});
    // White space and text between the children are kept, so a document
    // comes back laid out as it was.
    c.TextChildren(&SvgContainer::children, SvgNamespace());
    c.CommentChildren(&SvgContainer::children, SvgNamespace());
    c.ProcessingInstructionChildren(&SvgContainer::children, SvgNamespace());
    c.AnyChild(&SvgContainer::children);
}
