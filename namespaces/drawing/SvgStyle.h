// SvgStyle: "style", a style sheet inside the document. Its text is read by
// the document (SvgDocument) when the tree is attached; attributes the
// module has no member for (type, media, ...) and elements inside it are
// kept.
#pragma once

#include <string>

#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"
#include "xml/model/XmlText.h"

class SvgStyle : public XmlObject {
    COREKIT_XML_CLASS(SvgStyle, XmlObject)

public:
    // The style sheet: the character data of the element, joined.
    std::u16string GetText() const { return XmlText::JoinRuns(children); }

    // Text runs and captured elements, in document order.
    XmlObjectList<XmlObject> children;
    XmlOtherAttributes others;
};
