// Ingredient: "ingredient", an amount of something. Without a "unit" of its
// own it measures in the recipe's.
#pragma once

#include "recipe/RecipeElement.h"

class Ingredient : public RecipeElement {
    COREKIT_XML_CLASS(Ingredient, RecipeElement)

public:
    TXmlNonInheritableAttribute<WideString> name;
    TXmlNonInheritableAttribute<double> amount;
    TXmlAttribute<WideString> unit;
};
