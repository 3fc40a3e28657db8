/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Encode and Decode are templates
 * whose kStrict flag chooses what happens on bad input: the lenient form writes U+FFFD and goes
 * on, and the strict form stops and returns how far it got. The Append functions add to the
 * caller's string without clearing it, and ToUtf8 and ToUtf16 run the lenient forms on a fresh
 * string.
 */
#include "platform/Utf8.h"

#include <cstdint>

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

inline bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Converts `text`; with `kStrict` it stops at the first unpaired surrogate
// instead of writing U+FFFD. Returns the number of units converted.
template <bool kStrict>
size_t Encode(std::string& out, std::u16string_view text) {
    // Reserves one byte per unit, which is only a lower bound, because units at or above U+0080
    // take two to four bytes.
    out.reserve(out.size() + text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
            // Combines a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600, which the branch below writes as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            if constexpr (kStrict)
                return i;
            c = kReplacement;
        }
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return n;
}

// Converts `text`; with `kStrict` it stops at the first malformed sequence
// instead of writing U+FFFD. Returns the number of bytes converted.
template <bool kStrict>
size_t Decode(std::u16string& out, std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const size_t n = text.size();
    out.reserve(out.size() + n);
    size_t i = 0;
    while (i < n) {
        const std::uint8_t b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t need;
        char32_t c;
        char32_t min;
        // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 to FF would go
        // past U+10FFFF, so they take the malformed branch together with stray continuation bytes.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, c = b & 0x07, min = 0x10000;
        } else {
            if constexpr (kStrict)
                return i;
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = 1;
        // Collects up to `need` continuation bytes and stops early at the end of the input or at a
        // byte outside 80 to BF, so j reaches need + 1 only when all of them were found; for E2 82
        // AC, c runs 0x2, 0x82, 0x20AC.
        for (; j <= need && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) {
            c = (c << 6) | (s[i + j] & 0x3F);
        }
        // j <= need means the sequence was cut short; the other tests reject overlong forms,
        // values past U+10FFFF and encoded surrogates, for example ED A0 80, which decodes to
        // 0xD800.
        if (j <= need || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            if constexpr (kStrict)
                return i;
            // Malformed: replace the lead byte and the continuation bytes seen.
            out.push_back(kReplacement);
            i += j;
            continue;
        }
        // Code points above U+FFFF are split back into a high and a low surrogate.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += need + 1;
    }
    return n;
}

}  // namespace

void AppendUtf8(std::string& out, std::u16string_view text) {
    Encode<false>(out, text);
}

size_t AppendUtf8Strict(std::string& out, std::u16string_view text) {
    return Encode<true>(out, text);
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    AppendUtf8(out, text);
    return out;
}

void AppendUtf16(std::u16string& out, std::string_view text) {
    Decode<false>(out, text);
}

size_t AppendUtf16Strict(std::u16string& out, std::string_view text) {
    return Decode<true>(out, text);
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    AppendUtf16(out, text);
    return out;
}

}  // namespace platform
