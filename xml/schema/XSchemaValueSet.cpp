/*
 * Each allowed value is trimmed of XML white space when stored, and each candidate is trimmed
 * before the check. The check scans the stored values in order and compares them exactly, or with
 * ASCII letters folded once SetIgnoreCase(true) is set.
 */
#include "xml/schema/XSchemaValueSet.h"

#include <algorithm>

namespace {

bool IsXmlSpace(char16_t unit) noexcept {
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

char16_t AsciiLower(char16_t unit) noexcept {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

}  // namespace

std::u16string_view XSchemaValueSet::Trim(std::u16string_view text) noexcept {
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

void XSchemaValueSet::Add(std::u16string_view item) {
    items_.emplace_back(Trim(item));
}

bool XSchemaValueSet::Allows(std::u16string_view value) const noexcept {
    value = Trim(value);
    for (const std::u16string& item : items_) {
        // ASCII folding never changes length, so values of unequal size cannot match. This check
        // also keeps std::equal below from reading past the end of value.
        if (item.size() != value.size())
            continue;
        if (ignoreCase_
                ? std::equal(item.begin(), item.end(), value.begin(),
                             [](char16_t a, char16_t b) { return AsciiLower(a) == AsciiLower(b); })
                : std::u16string_view(item) == value)
            return true;
    }
    // An empty set allows nothing. An item that was all white space matches only a value that
    // trims to empty.
    return false;
}
