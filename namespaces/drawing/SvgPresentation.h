// SvgPresentation: the presentation attributes every SVG element carries,
// as an attribute group. All of them take style values; all but opacity
// inherit from the enclosing element; each takes "inherit", which makes
// even opacity take the enclosing element's value.
#pragma once

#include "namespaces/drawing/SvgLengthAttribute.h"
#include "namespaces/drawing/SvgPaintAttribute.h"
#include "xml/model/XmlClass.h"

class SvgPresentation : public XmlObject {
    COREKIT_XML_CLASS(SvgPresentation, XmlObject)

public:
    SvgPaintAttribute fill;          // "fill", default "black"
    SvgPaintAttribute stroke;        // "stroke", default "none"
    SvgLengthAttribute strokeWidth;  // "stroke-width", default 1
    SvgFontSizeAttribute fontSize;   // "font-size", default 16
    SvgNumberAttribute opacity;      // "opacity", default 1
};
