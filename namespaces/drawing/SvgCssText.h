// Text helpers shared by the style sheet and the inline style parsers.
// CSS text is scanned in UTF-16 code units; anything that is not ASCII
// syntax passes through untouched.
//
// Header only: the style attribute's member class uses them, and programs
// use that class without linking the module (see SvgLength.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace SvgCssText {

// Space, tab, line feed, carriage return, form feed.
inline bool IsBlank(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// A character of a name in a selector or property: ASCII letters, digits,
// '-' and '_', and everything beyond ASCII.
inline bool IsNameChar(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_' || c >= 0x80;
}

inline std::u16string_view Trim(std::u16string_view text) noexcept {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// ASCII letters lowered; property names are case-insensitive.
inline std::u16string LowerAscii(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& c : lowered) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return lowered;
}

// The position after the string that starts with the quote at `quote`: past
// its closing quote, or at the line break or end that cuts it short. A
// backslash escapes the character after it.
inline std::size_t SkipString(std::u16string_view text, std::size_t quote) noexcept {
    const char16_t delimiter = text[quote];
    std::size_t i = quote + 1;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == delimiter)
            return i + 1;
        if (c == u'\n' || c == u'\r' || c == u'\f')
            return i;
        i += (c == u'\\' && i + 1 < text.size()) ? 2 : 1;
    }
    return i;
}

// `text` with every /* comment */ replaced by one space; an unterminated
// comment runs to the end. Quoted strings are copied as they are.
inline std::u16string StripComments(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'"' || c == u'\'') {
            const std::size_t end = SkipString(text, i);
            result.append(text.substr(i, end - i));
            i = end;
        } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            const std::size_t close = text.find(u"*/", i + 2);
            i = close == std::u16string_view::npos ? text.size() : close + 2;
            result.push_back(u' ');
        } else {
            result.push_back(c);
            ++i;
        }
    }
    return result;
}

}  // namespace SvgCssText
