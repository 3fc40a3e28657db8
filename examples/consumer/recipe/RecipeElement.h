// RecipeElement: what every element of the vocabulary has. Its children
// (elements, text, comments) stay in one list in document order, and
// attributes the class does not describe are kept as written, so a recipe
// comes back whole when it is saved.
#pragma once

#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"

class RecipeElement : public XmlObject {
    COREKIT_XML_CLASS(RecipeElement, XmlObject)

public:
    XmlObjectList<XmlObject> children;
    XmlOtherAttributes others;
};
