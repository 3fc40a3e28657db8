// SvgDeclarationBlock: the declarations of a CSS declaration block
// ("fill: red; stroke: blue !important"), the text of a "style" attribute
// or of a rule in a style sheet, in the order written, each with where it
// stands in the text (so that one declaration can be changed and the rest
// of the text left as it was).
//
// A declaration ends at a ';' outside quoted strings, comments and
// parentheses ("url(data:image/png;base64,...)" is one value). Property
// names are case-insensitive and kept in lower case; /* comments */ count
// as blanks. A part without a name, a colon or a value, or with a name
// that is not a CSS name, is not a declaration: it stays in the text and
// is not listed.
//
// Within one block the declaration that counts for a property is the last
// one marked "!important", else the last one (Find).
//
// Header only (see SvgCssText.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "namespaces/drawing/SvgCssText.h"

class SvgDeclarationBlock {
public:
    struct Declaration {
        std::u16string name;   // lower case
        std::u16string value;  // without blanks around it, comments and "!important"
        bool important = false;
        // In the text: the declaration from after the ';' before it up to
        // its own ';' (or the end), and its value as written from its
        // first character to the end of "!important" or of the value.
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t valueBegin = 0;
        std::size_t valueEnd = 0;
    };

    SvgDeclarationBlock() = default;
    explicit SvgDeclarationBlock(std::u16string_view text);

    const std::vector<Declaration>& GetDeclarations() const noexcept { return declarations_; }
    // The declaration that counts for `property` (in lower case); null when
    // the block does not declare it.
    const Declaration* Find(std::u16string_view property) const noexcept;

private:
    void Add(std::u16string_view text, std::size_t begin, std::size_t end);

    std::vector<Declaration> declarations_;
};

// The scanning steps of the parser below.
namespace SvgDeclarationText {

inline bool StartsComment(std::u16string_view text, std::size_t at, std::size_t end) {
    return at + 1 < end && text[at] == u'/' && text[at + 1] == u'*';
}

// The position after the comment that starts at `at`; `end` when it is not
// closed before it.
inline std::size_t SkipComment(std::u16string_view text, std::size_t at, std::size_t end) {
    const std::size_t close = text.substr(0, end).find(u"*/", at + 2);
    return close == std::u16string_view::npos ? end : close + 2;
}

inline bool IsQuote(char16_t c) {
    return c == u'"' || c == u'\'';
}

// [begin, end) without the blanks and comments at either end; empty (at
// `begin`) when nothing else is in it.
inline std::pair<std::size_t, std::size_t> TrimRange(std::u16string_view text, std::size_t begin,
                                                     std::size_t end) {
    std::size_t first = end;
    std::size_t last = begin;
    std::size_t i = begin;
    while (i < end) {
        const char16_t c = text[i];
        if (SvgCssText::IsBlank(c)) {
            ++i;
            continue;
        }
        if (StartsComment(text, i, end)) {
            i = SkipComment(text, i, end);
            continue;
        }
        const std::size_t next =
            IsQuote(c) ? std::min(SvgCssText::SkipString(text, i), end) : i + 1;
        if (first == end)
            first = i;
        last = next;
        i = next;
    }
    if (first == end)
        return {begin, begin};
    return {first, last};
}

// The first `wanted` in [begin, end) outside strings and comments; `end`
// when there is none.
inline std::size_t FindOutside(std::u16string_view text, std::size_t begin, std::size_t end,
                               char16_t wanted) {
    std::size_t i = begin;
    while (i < end) {
        const char16_t c = text[i];
        if (c == wanted)
            return i;
        if (IsQuote(c))
            i = SvgCssText::SkipString(text, i);
        else if (StartsComment(text, i, end))
            i = SkipComment(text, i, end);
        else
            ++i;
    }
    return end;
}

inline bool EndsWithImportant(std::u16string_view text, std::size_t begin, std::size_t end) {
    constexpr std::u16string_view kImportant = u"important";
    if (end - begin < kImportant.size())
        return false;
    const std::u16string_view tail = text.substr(end - kImportant.size(), kImportant.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char16_t c = tail[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kImportant[i])
            return false;
    }
    return true;
}

// The position of the '!' of a "!important" that ends [begin, end) (blanks
// and comments may stand between them); `end` when there is none.
inline std::size_t FindImportant(std::u16string_view text, std::size_t begin, std::size_t end) {
    if (!EndsWithImportant(text, begin, end))
        return end;
    std::size_t at = end - 9;
    for (;;) {
        while (at > begin && SvgCssText::IsBlank(text[at - 1]))
            --at;
        if (at >= begin + 2 && text[at - 2] == u'*' && text[at - 1] == u'/') {
            const std::size_t open = text.substr(0, at - 2).rfind(u"/*");
            if (open != std::u16string_view::npos && open >= begin) {
                at = open;
                continue;
            }
        }
        break;
    }
    return at > begin && text[at - 1] == u'!' ? at - 1 : end;
}

}  // namespace SvgDeclarationText

inline SvgDeclarationBlock::SvgDeclarationBlock(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t i = 0;
    std::size_t depth = 0;  // open parentheses
    while (i < text.size()) {
        const char16_t c = text[i];
        if (SvgDeclarationText::IsQuote(c)) {
            i = SvgCssText::SkipString(text, i);
        } else if (SvgDeclarationText::StartsComment(text, i, text.size())) {
            i = SvgDeclarationText::SkipComment(text, i, text.size());
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            depth -= depth > 0 ? 1 : 0;
            ++i;
        } else if (c == u';' && depth == 0) {
            Add(text, begin, i);
            begin = ++i;
        } else {
            ++i;
        }
    }
    Add(text, begin, text.size());
}

inline const SvgDeclarationBlock::Declaration* SvgDeclarationBlock::Find(
    std::u16string_view property) const noexcept {
    const Declaration* found = nullptr;
    for (const Declaration& declaration : declarations_) {
        if (declaration.name == property && (!found || !found->important || declaration.important))
            found = &declaration;
    }
    return found;
}

inline void SvgDeclarationBlock::Add(std::u16string_view text, std::size_t begin, std::size_t end) {
    const std::size_t colon = SvgDeclarationText::FindOutside(text, begin, end, u':');
    if (colon == end)
        return;
    const auto [nameBegin, nameEnd] = SvgDeclarationText::TrimRange(text, begin, colon);
    if (nameBegin == nameEnd)
        return;
    const std::u16string_view name = text.substr(nameBegin, nameEnd - nameBegin);
    for (const char16_t c : name) {
        if (!SvgCssText::IsNameChar(c))
            return;
    }
    const auto [valueBegin, valueEnd] = SvgDeclarationText::TrimRange(text, colon + 1, end);
    const std::size_t bang = SvgDeclarationText::FindImportant(text, valueBegin, valueEnd);
    const auto [plainBegin, plainEnd] = bang == valueEnd
                                            ? std::pair(valueBegin, valueEnd)
                                            : SvgDeclarationText::TrimRange(text, valueBegin, bang);
    if (plainBegin == plainEnd)
        return;

    Declaration declaration;
    declaration.name = SvgCssText::LowerAscii(name);
    const std::u16string_view value = text.substr(plainBegin, plainEnd - plainBegin);
    declaration.value = value.find(u"/*") == std::u16string_view::npos
                            ? std::u16string(value)
                            : SvgCssText::StripComments(value);
    declaration.important = bang != valueEnd;
    declaration.begin = begin;
    declaration.end = end;
    declaration.valueBegin = valueBegin;
    declaration.valueEnd = valueEnd;
    declarations_.push_back(std::move(declaration));
}
