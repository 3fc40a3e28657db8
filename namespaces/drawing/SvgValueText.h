// SvgValueText: the text forms of SVG numbers, lengths and lists of them,
// for the module's member classes. Reading takes the whole text or
// nothing: a text with anything beyond one value of the expected form
// ("1,5", "10 px", "abc"), or a number no double holds ("1e999"), is
// refused, so that a member never holds a value other than the one
// written. Numbers are read without allocating and written in the shortest
// form that reads back to the same value, except that a number written
// without the zero before its point (".5") is written so again; a unit keeps
// the case it was written in.
//
// Header only (see SvgLength.h).
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "namespaces/drawing/SvgLength.h"

namespace SvgValueText {

// XML white space, which may surround an attribute's value and separates
// the items of a list.
constexpr bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

constexpr std::u16string_view TrimBlanks(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

constexpr bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Converts the whole of `text`, a number of ReadNumber's form, with the C++
// library; false when no double holds it.
inline bool ConvertNumber(std::u16string_view text, double& value) {
    if (!text.empty() && text.front() == u'+')
        text.remove_prefix(1);  // from_chars takes no plus sign
    char local[64];
    std::string heap;  // numbers with more than 63 digits
    char* buffer = local;
    if (text.size() >= sizeof local) {
        heap.resize(text.size());
        buffer = heap.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<char>(text[i]);
    double parsed = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + text.size(), parsed);
    if (error != std::errc() || end != buffer + text.size())
        return false;
    value = parsed;
    return true;
}

// Reads the number at the start of `text`: a sign, digits with an optional
// fraction ("5", "5.", ".5", "5.25"), an optional exponent (an "e" not
// followed by digits is not one: "2em", "3ex"). Returns its length, 0 when
// the text does not start with a number; `held` tells whether a double
// holds its value (not so for "1e999").
//
// A number of at most 15 significant digits and a decimal exponent of at
// most 22 either way is the quotient or product of two doubles that hold
// their values exactly, so one division or multiplication rounds it
// correctly: most numbers in drawings are read that way, in the same pass
// that checks their form, without allocating.
inline std::size_t ReadNumber(std::u16string_view text, double& value, bool& held) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-'))
        ++i;
    std::uint64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    std::size_t digits = 0;
    const auto take = [&](char16_t c, bool fraction) {
        ++digits;
        if (fraction)
            --exponent;
        if (mantissa == 0 && c == u'0')
            return;
        if (++significant <= 15)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - u'0');
    };
    for (; i < text.size() && IsDigit(text[i]); ++i)
        take(text[i], false);
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            take(text[i], true);
    }
    if (digits == 0)
        return 0;
    bool shortExponent = true;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t at = i + 1;
        const bool down = at < text.size() && text[at] == u'-';
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        if (at < text.size() && IsDigit(text[at])) {
            const std::size_t first = at;
            int written = 0;
            for (; at < text.size() && IsDigit(text[at]); ++at) {
                if (at - first < 3)
                    written = written * 10 + (text[at] - u'0');
            }
            shortExponent = at - first <= 3;
            exponent += down ? -written : written;
            i = at;
        }
    }
    if (significant <= 15 && shortExponent && exponent >= -22 && exponent <= 22) {
        double number = static_cast<double>(mantissa);
        number = exponent < 0 ? number / kPowersOfTen[-exponent] : number * kPowersOfTen[exponent];
        value = negative ? -number : number;
        held = true;
    } else {
        held = ConvertNumber(text.substr(0, i), value);
    }
    return i;
}

// Numbers of at most three decimals below 100000 (most numbers in
// drawings) are written from an integer: with d decimals the value is
// N / 10^d for the integer N nearest to value * 10^d exactly when dividing
// N by 10^d gives the value back (both are exact, the division rounds
// correctly), and the first d that works gives the fewest digits; in that
// range the plain form is never longer than the exponent form, so this is
// the form std::to_chars would write. False for every other value.
inline bool AppendShortNumber(double value, std::u16string& text) {
    if (!(value > -100000 && value < 100000) || (value == 0 && std::signbit(value)))
        return false;
    for (int decimals = 0; decimals < 4; ++decimals) {
        const double product = value * kPowersOfTen[decimals];
        const auto scaled = static_cast<long long>(product < 0 ? product - 0.5 : product + 0.5);
        if (static_cast<double>(scaled) / kPowersOfTen[decimals] != value)
            continue;
        unsigned long long digits = scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled)
                                               : static_cast<unsigned long long>(scaled);
        if (scaled < 0)
            text.push_back(u'-');
        char16_t reversed[24];
        int count = 0;
        for (int place = 0; digits != 0 || place <= decimals; ++place) {
            if (place == decimals && decimals != 0)
                reversed[count++] = u'.';
            reversed[count++] = static_cast<char16_t>(u'0' + digits % 10);
            digits /= 10;
        }
        while (count > 0)
            text.push_back(reversed[--count]);
        return true;
    }
    return false;
}

inline void AppendNumber(double value, std::u16string& text) {
    if (AppendShortNumber(value, text))
        return;
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    for (const char* c = buffer; error == std::errc() && c != end; ++c)
        text.push_back(static_cast<char16_t>(*c));
}

// What a member accepts: the units after a number (kSvgAllUnits, or only
// SvgUnitBit(SvgUnit::kNone) for plain numbers) and the keywords in place
// of one, each a set of bits (SvgLength.h).
struct LengthSyntax {
    std::uint16_t units;
    std::uint16_t keywords;
};

// How a length was written, beyond its value: bit i set, the unit's letter
// i was in upper case (bits 0 and 1); kNoLeadingZero, the number had no
// digit before its point.
using LengthForm = std::uint8_t;
inline constexpr LengthForm kNoLeadingZero = 4;

constexpr char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The unit `text` names (any case), and the case it was written in; false
// when it names no unit of `units`.
constexpr bool ParseUnit(std::u16string_view text, std::uint16_t units, SvgUnit& unit,
                         LengthForm& unitCase) {
    if (text.empty()) {  // most numbers have no unit
        unit = SvgUnit::kNone;
        unitCase = 0;
        return (units & SvgUnitBit(SvgUnit::kNone)) != 0;
    }
    for (std::uint8_t u = 1; u < kSvgUnitCount; ++u) {
        const std::u16string_view name = kSvgUnitNames[u];
        if (!(units & (1u << u)) || name.size() != text.size())
            continue;
        LengthForm written = 0;
        bool same = true;
        for (std::size_t i = 0; same && i < name.size(); ++i) {
            same = LowerAscii(text[i]) == name[i];
            if (text[i] != name[i])
                written = static_cast<LengthForm>(written | (1u << i));
        }
        if (same) {
            unit = static_cast<SvgUnit>(u);
            unitCase = written;
            return true;
        }
    }
    return false;
}

// One length, number or keyword of `syntax` (blanks around it allowed).
// Keywords are taken as written in lower case only.
inline bool ParseLength(std::u16string_view text, LengthSyntax syntax, SvgLength& value,
                        LengthForm& form) {
    text = TrimBlanks(text);
    double number = 0;
    bool held = false;
    const std::size_t length = ReadNumber(text, number, held);
    if (length == 0) {
        for (std::uint8_t k = 1; k < kSvgKeywordCount; ++k) {
            const auto keyword = static_cast<SvgKeyword>(k);
            if ((syntax.keywords & SvgKeywordBit(keyword)) && text == SvgKeywordName(keyword)) {
                value = SvgLength::Keyword(keyword);
                form = 0;
                return true;
            }
        }
        return false;
    }
    SvgUnit unit = SvgUnit::kNone;
    LengthForm written = 0;
    if (!held || !ParseUnit(text.substr(length), syntax.units, unit, written))
        return false;
    const std::size_t first = text[0] == u'+' || text[0] == u'-' ? 1 : 0;
    if (text[first] == u'.')
        written |= kNoLeadingZero;
    value = SvgLength(number, unit);
    form = written;
    return true;
}

inline void AppendLength(const SvgLength& value, LengthForm form, std::u16string& text) {
    if (value.IsKeyword()) {
        text.append(SvgKeywordName(value.keyword));
        return;
    }
    const std::size_t start = text.size();
    AppendNumber(value.number, text);
    if (form & kNoLeadingZero) {
        const std::size_t zero = start + (text[start] == u'-' ? 1 : 0);
        if (zero + 1 < text.size() && text[zero] == u'0' && text[zero + 1] == u'.')
            text.erase(zero, 1);
    }
    const std::u16string_view name = SvgUnitName(value.unit);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        text.push_back((form & (1u << i)) && c >= u'a' && c <= u'z'
                           ? static_cast<char16_t>(c - u'a' + u'A')
                           : c);
    }
}

// Calls `item` with each item of a list whose items are separated by
// blanks, by a comma, or by a comma with blanks around it ("1 2", "1,2",
// "1 , 2"); stops and returns false when `item` does, or at a comma
// without an item on either side. An empty or blank text is an empty list.
template <class Item>
bool ForEachListItem(std::u16string_view text, Item&& item) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    while (i < text.size()) {
        const std::size_t begin = i;
        while (i < text.size() && !IsBlank(text[i]) && text[i] != u',')
            ++i;
        if (i == begin || !item(text.substr(begin, i - begin)))
            return false;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i < text.size() && text[i] == u',') {
            ++i;
            while (i < text.size() && IsBlank(text[i]))
                ++i;
            if (i == text.size())
                return false;  // a comma at the end
        }
    }
    return true;
}

}  // namespace SvgValueText
