// Scales a recipe: loads it into the classes of the recipe module (found
// through recipe.module beside this program), prints each ingredient with
// the unit it measures in, multiplies the servings and every amount, and
// writes the recipe again. It includes none of the module's headers: it
// walks the tree and reads and sets values by name.
//
//   scale_recipe RECIPE FACTOR [OUTPUT]
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Utf8.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

std::string Utf8(std::u16string_view text) {
    return platform::ToUtf8(text);
}

// The shortest text that reads back as `value`: 500, 0.75, 1e+21.
std::u16string NumberText(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return platform::ToUtf16(std::string_view(buffer, error == std::errc() ? end - buffer : 0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: scale_recipe RECIPE FACTOR [OUTPUT]\n");
        return 2;
    }
    char* end = nullptr;
    const double factor = std::strtod(argv[2], &end);
    if (*end != '\0' || !(factor > 0)) {
        std::fprintf(stderr, "scale_recipe: FACTOR must be a positive number, not '%s'\n", argv[2]);
        return 2;
    }
    XmlNamespace* recipes = LookupNamespace(System::String(u"urn:example:recipe"));
    if (!recipes) {
        std::fprintf(stderr, "scale_recipe: the recipe module is not available\n");
        return 1;
    }
    SmartPtr<XmlObject> recipe(recipes->CreateObject(nullptr, u"recipe"));
    try {
        recipe->LoadFromFile(platform::ToUtf16(argv[1]).c_str(), nullptr, 0);
        const std::int64_t servings = recipe->GetInteger(u"servings").value_or(1);
        recipe->SetValue(u"servings", NumberText(static_cast<double>(servings) * factor));
        std::printf("%s, for %s:\n", Utf8(recipe->Value(u"title").value_or(u"?")).c_str(),
                    Utf8(*recipe->Value(u"servings")).c_str());
        for (XmlObject& child : recipe->Children()) {
            if (child.LocalName() != u"ingredient")
                continue;
            // An ingredient without a unit of its own measures in the
            // recipe's; Value() resolves that, ExplicitValue() would not.
            if (const std::optional<double> amount = child.GetNumber(u"amount"))
                child.SetValue(u"amount", NumberText(*amount * factor));
            std::printf("  %s %s %s\n", Utf8(child.Value(u"amount").value_or(u"some")).c_str(),
                        Utf8(child.Value(u"unit").value_or(u"")).c_str(),
                        Utf8(child.Value(u"name").value_or(u"?")).c_str());
        }
        if (argc == 4) {
            recipe->SaveToFile(platform::ToUtf16(argv[3]).c_str(), nullptr, 0);
        } else {
            System::String saved;
            recipe->SaveToString(saved, 0);
            std::printf("%s\n", Utf8(saved.View()).c_str());
        }
    } catch (const ECoreException& error) {
        std::fprintf(stderr, "scale_recipe: %s\n", Utf8(error.GetMessageText()).c_str());
        return 1;
    }
    return 0;
}
