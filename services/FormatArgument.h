// FormatArgument: one argument of the printf-style formatter, with its kind
// kept so that the formatter never guesses. Arguments of a type the
// formatter does not know do not compile.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "modules/system/Export.h"
#include "modules/system/String.h"

// A tagged argument: `kind` tells which union member and which `text` encoding hold the value.
// `text` only points at the caller's units and does not own them, so those units must stay alive
// while the argument is formatted.
struct COREKIT_API FormatArgument {
    enum class Kind : std::uint8_t { Signed, Unsigned, Floating, Text, Narrow };

    Kind kind = Kind::Signed;
    // For example, an int16_t gives 16 and a bool gives 8.
    std::uint8_t bits = 32;  // width of an integer argument's type
    // Only the member that `kind` names holds the value; Text and Narrow use `text` and `length`
    // instead.
    union {
        std::int64_t s;
        std::uint64_t u;
        double d;
    } number{};
    const void* text = nullptr;  // Text: char16_t units; Narrow: bytes
    std::size_t length = 0;

    static FormatArgument FromText(std::u16string_view view) {
        FormatArgument a;
        a.kind = Kind::Text;
        a.text = view.data();
        a.length = view.size();
        return a;
    }
};

// The branches are tried in order at compile time. bool comes before the integer tests because
// bool is integral, and plain char is kept out of Signed so that it lands with the unsigned and
// character types.
template <class T>
FormatArgument MakeFormatArgument(const T& value) {
    using U = std::remove_cvref_t<T>;
    FormatArgument a;
    if constexpr (std::is_enum_v<U>) {
        // An enum recurses with its underlying type, so an enum with int16_t as its base becomes
        // Signed with 16 bits.
        return MakeFormatArgument(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_same_v<U, bool>) {
        a.kind = FormatArgument::Kind::Unsigned;
        a.bits = 8;
        a.number.u = value ? 1 : 0;
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && !std::is_same_v<U, char>) {
        a.kind = FormatArgument::Kind::Signed;
        a.bits = sizeof(U) * 8;
        a.number.s = value;
    } else if constexpr (std::is_integral_v<U>) {
        // Unsigned integers and character types (char, char16_t, ...).
        a.kind = FormatArgument::Kind::Unsigned;
        a.bits = sizeof(U) * 8;
        // Converts to the unsigned type of the same width before widening, so a signed char
        // holding -1 becomes 255.
        a.number.u = static_cast<std::make_unsigned_t<U>>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = FormatArgument::Kind::Floating;
        a.number.d = static_cast<double>(value);
    } else if constexpr (std::is_convertible_v<const T&, const char16_t*>) {
        const char16_t* p = value;
        if (!p)
            return FormatArgument::FromText(u"(null)");
        return FormatArgument::FromText(p);
    } else if constexpr (std::is_convertible_v<const T&, const char*>) {
        const char* p = value;
        if (!p)
            p = "(null)";
        a.kind = FormatArgument::Kind::Narrow;
        a.text = p;
        a.length = std::char_traits<char>::length(p);
    } else if constexpr (std::is_same_v<U, System::String>) {
        return FormatArgument::FromText(value.View());
    } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
        return FormatArgument::FromText(std::u16string_view(value));
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        a.kind = FormatArgument::Kind::Narrow;
        a.text = value.data();
        a.length = value.size();
    } else {
        // The condition depends on U, so the assertion fires only for a type that reaches this
        // branch.
        static_assert(sizeof(U) == 0, "this type cannot be formatted");
    }
    return a;
}
