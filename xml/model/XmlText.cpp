#include "xml/model/XmlText.h"

COREKIT_DESCRIBE_XML_ELEMENT(XmlText, XmlNamespace::Framework(), kTextObjectName) {
    c.Text(&XmlText::text);
}

void RegisterTextObjects(XmlNamespace& ns) {
    ns.RegisterFactory(kTextObjectName, &XmlObjectFactoryImpl<XmlText>::Instance());
}
