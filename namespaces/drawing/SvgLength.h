// SvgLength: a length or number of an SVG attribute as it was written: a
// number with its unit ("10", "1.5mm", "50%"), or one of the keywords an
// attribute takes instead of a number ("inherit", "auto", "medium", ...).
// ToUserUnits converts what needs no layout; em, ex, percentages and
// keywords depend on the fonts and viewports around the element.
//
// Header only, like the member classes that hold it: a program reads the
// module's values through FindAttributeByName without linking the module.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class SvgUnit : std::uint8_t { kNone, kPx, kMm, kCm, kIn, kPt, kPc, kEm, kEx, kPercent };
inline constexpr std::uint8_t kSvgUnitCount = 10;

enum class SvgKeyword : std::uint8_t {
    kNone,
    kInherit,
    kAuto,
    kXxSmall,
    kXSmall,
    kSmall,
    kMedium,
    kLarge,
    kXLarge,
    kXxLarge,
    kXxxLarge,
    kLarger,
    kSmaller,
};
inline constexpr std::uint8_t kSvgKeywordCount = 13;

// Sets of units and keywords, one bit each, for what an attribute accepts.
constexpr std::uint16_t SvgUnitBit(SvgUnit unit) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(unit));
}
constexpr std::uint16_t SvgKeywordBit(SvgKeyword keyword) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(keyword));
}
inline constexpr std::uint16_t kSvgAllUnits = (1u << kSvgUnitCount) - 1;
inline constexpr std::uint16_t kSvgFontSizeKeywords =
    SvgKeywordBit(SvgKeyword::kXxSmall) | SvgKeywordBit(SvgKeyword::kXSmall) |
    SvgKeywordBit(SvgKeyword::kSmall) | SvgKeywordBit(SvgKeyword::kMedium) |
    SvgKeywordBit(SvgKeyword::kLarge) | SvgKeywordBit(SvgKeyword::kXLarge) |
    SvgKeywordBit(SvgKeyword::kXxLarge) | SvgKeywordBit(SvgKeyword::kXxxLarge) |
    SvgKeywordBit(SvgKeyword::kLarger) | SvgKeywordBit(SvgKeyword::kSmaller);

inline constexpr std::u16string_view kSvgUnitNames[kSvgUnitCount] = {
    u"", u"px", u"mm", u"cm", u"in", u"pt", u"pc", u"em", u"ex", u"%"};
inline constexpr std::u16string_view kSvgKeywordNames[kSvgKeywordCount] = {
    u"",      u"inherit", u"auto",     u"xx-small",  u"x-small", u"small",  u"medium",
    u"large", u"x-large", u"xx-large", u"xxx-large", u"larger",  u"smaller"};

// The unit as written in lower case ("" for none).
constexpr std::u16string_view SvgUnitName(SvgUnit unit) {
    return kSvgUnitNames[static_cast<std::uint8_t>(unit) % kSvgUnitCount];
}

constexpr std::u16string_view SvgKeywordName(SvgKeyword keyword) {
    return kSvgKeywordNames[static_cast<std::uint8_t>(keyword) % kSvgKeywordCount];
}

struct SvgLength {
    double number = 0;
    SvgUnit unit = SvgUnit::kNone;
    // Not kNone: the value is this keyword, and number and unit mean nothing.
    SvgKeyword keyword = SvgKeyword::kNone;

    constexpr SvgLength() = default;
    constexpr explicit SvgLength(double value, SvgUnit in = SvgUnit::kNone)
        : number(value), unit(in) {}
    static constexpr SvgLength Keyword(SvgKeyword keyword) {
        SvgLength length;
        length.keyword = keyword;
        return length;
    }

    constexpr bool IsKeyword() const { return keyword != SvgKeyword::kNone; }

    // The length in user units at 96 units to the inch, for the units that
    // need no layout (none, px, in, cm, mm, pt, pc); nothing for em, ex,
    // percentages and keywords.
    constexpr std::optional<double> ToUserUnits() const {
        if (IsKeyword())
            return std::nullopt;
        switch (unit) {
            case SvgUnit::kNone:
            case SvgUnit::kPx:
                return number;
            case SvgUnit::kIn:
                return number * 96;
            case SvgUnit::kCm:
                return number * 96 / 2.54;
            case SvgUnit::kMm:
                return number * 96 / 25.4;
            case SvgUnit::kPt:
                return number * 96 / 72;
            case SvgUnit::kPc:
                return number * 16;
            case SvgUnit::kEm:
            case SvgUnit::kEx:
            case SvgUnit::kPercent:
                break;
        }
        return std::nullopt;
    }

    constexpr bool operator==(const SvgLength& other) const {
        if (IsKeyword() || other.IsKeyword())
            return keyword == other.keyword;
        return number == other.number && unit == other.unit;
    }
};
