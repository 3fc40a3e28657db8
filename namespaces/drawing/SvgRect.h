// SvgRect: "rect", its position, size and corner radii as lengths.
#pragma once

#include "namespaces/drawing/SvgElement.h"
#include "namespaces/drawing/SvgLengthAttribute.h"

class SvgRect : public SvgElement {
    COREKIT_XML_CLASS(SvgRect, SvgElement)

public:
    SvgLengthAttribute x, y;
    SvgSizeAttribute width, height;
    SvgSizeAttribute rx, ry;  // corner radii
};
