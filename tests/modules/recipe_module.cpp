// A namespace module for the tests whose URI, urn:example:recipe, is none of
// the namespace registry's fixed ones: a recipe and its ingredients. It
// carries its schema as its "XML" resource 103 (tests/CMakeLists.txt).
//
// The classes have internal linkage: the module resolves its references
// against the program, and must not bind to a class of the same name there.
#include <cstdint>

#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"

namespace {

XmlNamespace& RecipeNamespace() {
    static XmlNamespace ns(u"recipe", u"urn:example:recipe", true);
    return ns;
}
[[maybe_unused]] XmlNamespace& g_recipe_at_startup = RecipeNamespace();

class Ingredient : public XmlObject {
    COREKIT_XML_CLASS(Ingredient, XmlObject)

public:
    TXmlNonInheritableAttribute<WideString> name;
    TXmlNonInheritableAttribute<WideString> amount;
};

class Recipe : public XmlObject {
    COREKIT_XML_CLASS(Recipe, XmlObject)

public:
    TXmlNonInheritableAttribute<WideString> title;
    TXmlNonInheritableAttribute<std::int32_t> servings;
    TXmlNonInheritableAttribute<WideString> source;
    XmlObjectList<XmlObject> ingredients;
};

COREKIT_DESCRIBE_XML_ELEMENT(Ingredient, RecipeNamespace(), u"ingredient") {
    c.Attribute(&Ingredient::name, u"name");
    c.Attribute(&Ingredient::amount, u"amount");
}

COREKIT_DESCRIBE_XML_ELEMENT(Recipe, RecipeNamespace(), u"recipe") {
    c.Attribute(&Recipe::title, u"title");
    c.Attribute(&Recipe::servings, u"servings");
    c.Attribute(&Recipe::source, u"source");
    c.Children(&Recipe::ingredients, RecipeNamespace(), {u"ingredient"});
}

}  // namespace
