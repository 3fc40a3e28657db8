/*
 * Binds the "ingredient" element's name, amount and unit attributes, with unit marked Inherited.
 */
#include "recipe/Ingredient.h"

#include "recipe/RecipeNamespace.h"

COREKIT_DESCRIBE_XML_ELEMENT(Ingredient, RecipeNamespace(), u"ingredient") {
    c.Attribute(&Ingredient::name, u"name");
    c.Attribute(&Ingredient::amount, u"amount");
    c.Attribute(&Ingredient::unit, u"unit").Inherited();
}
