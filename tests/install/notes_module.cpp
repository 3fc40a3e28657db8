// A namespace module built with the installed SDK: one element class,
// "note" with a "title", in the namespace urn:corekit:install-check.
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlNamespace.h"

namespace {

XmlNamespace& Notes() {
    static XmlNamespace ns(u"notes", u"urn:corekit:install-check");
    return ns;
}

class Note : public XmlObject {
    COREKIT_XML_CLASS(Note, XmlObject)
public:
    TXmlNonInheritableAttribute<WideString> title;
};

COREKIT_DESCRIBE_XML_ELEMENT(Note, Notes(), u"note") {
    c.Attribute(&Note::title, u"title");
}

}  // namespace
