// SvgStyle: "style", a style sheet inside the document. Its text is read by
// the document (SvgDocument) when the tree is attached; attributes the
// module has no member for (type, media, ...) are kept.
#pragma once

#include <string>

#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"

class SvgStyle : public XmlObject {
    COREKIT_XML_CLASS(SvgStyle, XmlObject)

public:
    // The style sheet: the character data of the element, joined.
    std::u16string GetText() const { return XmlText::JoinRuns(content); }

    XmlObjectList<XmlObject> content;
    XmlOtherAttributes others;
};
