// XmlNames: whether a text is an XML name, by the rules of XML 1.0 (fifth
// edition) and Namespaces in XML, the rules libxml2's parser reads names by.
// libxml2's own xmlValidateName family follows the older (fourth edition)
// character classes, which refuse names the parser accepts (U+FFFD, for
// one), so what was read could not be written again.
//
//   platform::xml::IsNcName(u"fill")        // true
//   platform::xml::IsQName(u"xlink:href")   // true
//   platform::xml::IsNcName(u"1st")         // false
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::xml {

inline bool IsNameStartChar(char32_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C ||
           c == 0x200D || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
           (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

inline bool IsNameChar(char32_t c) noexcept {
    return IsNameStartChar(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// A name without a colon (a local name or a prefix). A lone surrogate is no
// character of one.
inline bool IsNcName(std::u16string_view name) noexcept {
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
        if (!(i == 0 ? IsNameStartChar(c) : IsNameChar(c)))
            return false;
    }
    return true;
}

// "local" or "prefix:local", each part a name without a colon.
inline bool IsQName(std::u16string_view name) noexcept {
    const std::size_t colon = name.find(u':');
    if (colon == std::u16string_view::npos)
        return IsNcName(name);
    return IsNcName(name.substr(0, colon)) && IsNcName(name.substr(colon + 1));
}

}  // namespace platform::xml
