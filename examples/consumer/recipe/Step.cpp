/*
 * Registers "step" with no members of its own beyond RecipeElement's.
 */
#include "recipe/Step.h"

#include "recipe/RecipeNamespace.h"

COREKIT_DESCRIBE_XML_ELEMENT(Step, RecipeNamespace(), u"step") {}
