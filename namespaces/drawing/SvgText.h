// SvgText: "text", its position and its content: runs of character data
// (XmlText) and the elements inside it that the module has no class for
// (tspan, ...), captured whole, in document order (SvgElement::children).
// Its coordinates are lists: one value per character, the last one holding
// for the rest.
#pragma once

#include <string>

#include "namespaces/drawing/SvgElement.h"
#include "namespaces/drawing/SvgListAttribute.h"
#include "xml/model/XmlText.h"

class SvgText : public SvgElement {
    COREKIT_XML_CLASS(SvgText, SvgElement)

public:
    // The character data directly inside the element, joined.
    std::u16string GetText() const { return XmlText::JoinRuns(children); }

    SvgLengthListAttribute x, y, dx, dy;
    SvgNumberListAttribute rotate;
};
