// Recipe: "recipe", the document element. Its "unit" is the unit of every
// ingredient that names none. As the document's root it keeps what lies
// outside the element too (a comment before it), so a save gives it back.
#pragma once

#include "recipe/RecipeElement.h"
#include "xml/model/XmlDocumentNodes.h"

class Recipe : public RecipeElement {
    COREKIT_XML_CLASS(Recipe, RecipeElement)

public:
    TXmlNonInheritableAttribute<WideString> title;
    TXmlNonInheritableAttribute<std::int32_t> servings;
    TXmlAttribute<WideString> unit;

    XmlDocumentNodes* GetDocumentNodes() override { return &documentNodes_; }

private:
    XmlDocumentNodes documentNodes_;
};
