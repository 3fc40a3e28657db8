// SvgElement: the base of the SVG element classes: "id", "class", "style",
// the presentation attributes and the element's children. Every other
// attribute of a loaded element (transform, xlink:href, attributes of
// editors' namespaces, ...) is kept in `others` and written back.
//
// Every element keeps what it holds in document order: runs of character
// data (XmlText) and the elements its class has no slot of its own for
// (title, desc, animate, elements of other namespaces, ...), captured
// whole. Containers (SvgContainer) add slots for the module's classes.
#pragma once

#include "namespaces/drawing/SvgClassList.h"
#include "namespaces/drawing/SvgPresentation.h"
#include "namespaces/drawing/SvgStyleDeclarations.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"

class SvgElement : public XmlObject {
    COREKIT_XML_CLASS(SvgElement, XmlObject)

public:
    // Empty in most elements: an empty list takes no heap.
    XmlObjectList<XmlObject> children;
    TXmlNonInheritableAttribute<WideString> id;
    SvgClassList classes;        // "class"
    SvgStyleDeclarations style;  // "style"
    XmlAttributeGroup<SvgPresentation> presentation;
    XmlOtherAttributes others;

protected:
    SvgElement() = default;
};
