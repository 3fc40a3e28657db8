/*
 * Describes XmlText with `text` bound as its text content, enters its factory into a given
 * namespace, and joins the runs of a child list.
 */
#include "xml/model/XmlText.h"

COREKIT_DESCRIBE_XML_ELEMENT(XmlText, XmlNamespace::Framework(), kTextObjectName) {
    c.Text(&XmlText::text);
}

void RegisterTextObjects(XmlNamespace& ns) {
    ns.RegisterFactory(kTextObjectName, &XmlObjectFactoryImpl<XmlText>::Instance());
}

std::u16string XmlText::JoinRuns(const XmlObjectList<XmlObject>& content) {
    std::u16string joined;
    for (const auto& child : content) {
        if (const auto* run = dynamic_cast<const XmlText*>(child.Get()))
            joined += run->text.GetText();
    }
    return joined;
}
