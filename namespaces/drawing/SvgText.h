// SvgText: "text", its position and its content: runs of character data
// (XmlText) and the elements inside it that the module has no class for
// (tspan, ...), captured whole, in document order.
#pragma once

#include <string>

#include "namespaces/drawing/SvgElement.h"
#include "xml/model/XmlObjectList.h"

class SvgText : public SvgElement {
    COREKIT_XML_CLASS(SvgText, SvgElement)

public:
    // The character data directly inside the element, joined.
    std::u16string GetText() const { return XmlText::JoinRuns(content); }

    TXmlNonInheritableAttribute<double> x, y;
    XmlObjectList<XmlObject> content;
};
