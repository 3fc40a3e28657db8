// The recipe vocabulary, "urn:example:recipe": a recipe with its
// ingredients and steps. The namespace object is made at start-up, so
// loading the module registers the URI.
#pragma once

#include "xml/model/XmlNamespace.h"

inline constexpr const char16_t* kRecipeUri = u"urn:example:recipe";

XmlNamespace& RecipeNamespace();
