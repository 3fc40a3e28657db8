// SvgCircle: "circle", centre and radius as lengths.
#pragma once

#include "namespaces/drawing/SvgElement.h"
#include "namespaces/drawing/SvgLengthAttribute.h"

class SvgCircle : public SvgElement {
    COREKIT_XML_CLASS(SvgCircle, SvgElement)

public:
    SvgLengthAttribute cx, cy, r;
};
