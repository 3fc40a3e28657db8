#include "recipe/RecipeNamespace.h"

XmlNamespace& RecipeNamespace() {
    // Recipes are written in the default namespace.
    static XmlNamespace ns(u"r", kRecipeUri, true);
    return ns;
}

namespace {
[[maybe_unused]] XmlNamespace& g_recipe_at_startup = RecipeNamespace();
}  // namespace
