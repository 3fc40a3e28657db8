// Step: "step", one instruction, written as the element's text.
#pragma once

#include "recipe/RecipeElement.h"

class Step : public RecipeElement {
    COREKIT_XML_CLASS(Step, RecipeElement)
};
