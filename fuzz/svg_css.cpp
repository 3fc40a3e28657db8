// The SVG module's two CSS readers: the style sheet of <style> elements
// (SvgStyleSheet) and the declaration block of "style" attributes
// (SvgDeclarationBlock, through the attribute's member SvgStyleDeclarations,
// which also edits one property in place).
//
// The first byte chooses: even, the rest is a style sheet, asked for the
// properties of some selectors; odd, the rest is a style attribute, whose
// declarations must lie inside its text, and which is then edited: a
// property set must read back with its new value, a property removed must
// be gone, and the other properties must read as before.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "namespaces/drawing/SvgDeclarationBlock.h"
#include "namespaces/drawing/SvgStyleDeclarations.h"
#include "namespaces/drawing/SvgStyleSheet.h"
#include "services/ECoreException.h"

namespace {

const char16_t* const kElements[] = {u"", u"rect", u"circle", u"g", u"text"};
const char16_t* const kClasses[] = {u"", u"warn", u"a", u"b"};
const char16_t* const kProperties[] = {u"fill",        u"stroke",  u"stroke-width",
                                       u"font-family", u"opacity", u"x"};

void StyleSheet(std::u16string_view css) {
    SvgStyleSheet sheet;
    sheet.Add(css);
    const std::size_t selectors = sheet.GetSelectorCount();
    for (const char16_t* element : kElements) {
        for (const char16_t* className : kClasses) {
            for (const char16_t* property : kProperties)
                sheet.Lookup(element, className, property);
        }
    }
    // Adding the same rules again changes no selector.
    sheet.Add(css);
    if (sheet.GetSelectorCount() != selectors)
        fuzz::Fail("the same rules added twice give other selectors", css);
}

// The value that counts for each property, as the member reads it.
std::map<std::u16string, std::u16string> Counting(const SvgStyleDeclarations& style) {
    std::map<std::u16string, std::u16string> values;
    for (const auto& declaration : style.GetDeclarations())
        values[declaration.name] = std::u16string(style.GetPropertyValue(declaration.name));
    return values;
}

void CheckBlock(std::u16string_view text) {
    const SvgDeclarationBlock block(text);
    for (const auto& declaration : block.GetDeclarations()) {
        if (!(declaration.begin <= declaration.valueBegin &&
              declaration.valueBegin <= declaration.valueEnd &&
              declaration.valueEnd <= declaration.end && declaration.end <= text.size()))
            fuzz::Fail("a declaration lies outside its text", text, declaration.name);
        if (declaration.name.empty() ||
            declaration.name != SvgCssText::LowerAscii(declaration.name))
            fuzz::Fail("a property name is empty or not in lower case", text, declaration.name);
        if (!block.Find(declaration.name))
            fuzz::Fail("a declared property is not found", text, declaration.name);
    }
}

void StyleAttribute(std::u16string_view text, std::uint8_t edit) {
    CheckBlock(text);
    SvgStyleDeclarations style(text);
    const auto before = Counting(style);
    const std::u16string property = kProperties[edit % std::size(kProperties)];
    std::map<std::u16string, std::u16string> expected = before;
    if (edit & 0x80) {
        style.RemoveProperty(property);
        expected.erase(property);
    } else {
        // A value of one plain word, which every reader takes as it is.
        const std::u16string value = u"v" + std::u16string(1, u'a' + (edit >> 3) % 26);
        try {
            style.SetProperty(property, value, (edit & 0x40) != 0);
            expected[property] = value;
        } catch (const ECoreException&) {
            // Refused: nothing may have changed.
            if (style.GetText() != text)
                fuzz::Fail("a refused edit changed the text", text, style.GetText());
        }
    }
    CheckBlock(style.GetText());
    const auto after = Counting(style);
    if (after != expected) {
        std::u16string shown = property + u" in:\n" + std::u16string(text);
        fuzz::Fail("an edit of one property changes what the others read, or is lost", shown,
                   style.GetText());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::u16string text = fuzz::TextOf(
        std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), (data[0] & 2) != 0);
    if (data[0] & 1)
        StyleAttribute(text, data[1]);
    else
        StyleSheet(text);
    return 0;
}
