/*
 * Describes "recipe": ingredient and step children, a title, servings defaulting to 1, and unit to
 * "g".
 */
#include "recipe/Recipe.h"

#include "recipe/RecipeNamespace.h"

COREKIT_DESCRIBE_XML_ELEMENT(Recipe, RecipeNamespace(), u"recipe") {
    c.Children(&Recipe::children, RecipeNamespace(), {u"ingredient", u"step"});
    c.Attribute(&Recipe::title, u"title");
    c.Attribute(&Recipe::servings, u"servings").Default(1);
    c.Attribute(&Recipe::unit, u"unit").Default(WideString(u"g"));
}
