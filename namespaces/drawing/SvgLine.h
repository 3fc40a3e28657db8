// SvgLine: "line", from (x1, y1) to (x2, y2), as lengths.
#pragma once

#include "namespaces/drawing/SvgElement.h"
#include "namespaces/drawing/SvgLengthAttribute.h"

class SvgLine : public SvgElement {
    COREKIT_XML_CLASS(SvgLine, SvgElement)

public:
    SvgLengthAttribute x1, y1, x2, y2;
};
