/*
 * Routes text, comments and any other child elements into children, and undescribed attributes
 * into others.
 */
#include "recipe/RecipeElement.h"

#include "recipe/RecipeNamespace.h"

COREKIT_DESCRIBE_XML_ABSTRACT(RecipeElement, RecipeNamespace()) {
    c.TextChildren(&RecipeElement::children, RecipeNamespace());
    c.CommentChildren(&RecipeElement::children, RecipeNamespace());
    c.AnyChild(&RecipeElement::children);
    c.OtherAttributes(&RecipeElement::others);
}
