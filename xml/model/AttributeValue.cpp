#include "xml/model/AttributeValue.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include "modules/system/Format.h"
#include "modules/system/String.h"

namespace AttributeValue {
namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Leading white space, an optional sign, then decimal digits up to the
// first non-digit; saturates at the limits of I.
template <class I>
I ParseDecimal(std::u16string_view text) {
    using U = std::make_unsigned_t<I>;
    std::size_t i = 0;
    while (i < text.size() && System::String::IsWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const U limit = negative ? static_cast<U>(std::numeric_limits<I>::max()) + 1u
                             : static_cast<U>(std::numeric_limits<I>::max());
    U magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const U digit = static_cast<U>(text[i] - u'0');
        if (magnitude > (limit - digit) / 10u)
            magnitude = limit;
        else
            magnitude = magnitude * 10u + digit;
    }
    if (!negative)
        return static_cast<I>(magnitude);
    if (magnitude == static_cast<U>(std::numeric_limits<I>::max()) + 1u)
        return std::numeric_limits<I>::min();
    return -static_cast<I>(magnitude);
}

// Reads hexadecimal the way the C library's "%x" does: white space, an
// optional sign (minus gives the two's complement), an optional further
// "0x"/"0X", then digits; a value past 32 bits saturates.
std::uint32_t ParseHex(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && System::String::IsWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i + 2 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        System::Format::HexDigitValue(text[i + 2]) >= 0) {
        i += 2;
    }
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = System::Format::HexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = value * 16u + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu;
    }
    const auto result = static_cast<std::uint32_t>(value);
    return negative ? 0u - result : result;
}

// The text as bytes up to its first unit outside ASCII (or zero): no
// floating-point syntax needs more.
std::string AsciiPrefix(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t c : text) {
        if (c == 0 || c > 0x7F)
            break;
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

// The exact decimal powers a double (or float) holds, and the integers
// below which every integer is exact.
template <class F>
struct ExactDecimals;
template <>
struct ExactDecimals<double> {
    static constexpr int kMaxPower = 22;
    static constexpr std::uint64_t kMantissaLimit = std::uint64_t{1} << 53;
};
template <>
struct ExactDecimals<float> {
    static constexpr int kMaxPower = 10;
    static constexpr std::uint64_t kMantissaLimit = std::uint64_t{1} << 24;
};

// Most values in documents are short decimals without an exponent ("12",
// "-0.5", "7.25"). When the digits make an integer N that F holds exactly
// and the d decimals a power 10^d that it holds exactly, N / 10^d is the
// correctly rounded value, the one from_chars finds, for the cost of one
// division. False for every other text.
template <class F>
bool ParseExactDecimal(std::u16string_view text, F& value) {
    static constexpr F kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (negative)
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = -1;  // counted from the point on
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            // 19 digits cannot overflow 64 bits; the limit below is lower.
            if (++digits > 19)
                return false;
            mantissa = mantissa * 10 + static_cast<unsigned>(c - u'0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || mantissa >= ExactDecimals<F>::kMantissaLimit ||
        decimals > ExactDecimals<F>::kMaxPower)
        return false;
    const F magnitude = static_cast<F>(mantissa) / kPowers[decimals < 0 ? 0 : decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Other decimals ("1e3", long fractions): read with from_chars, which
// rounds as strtod does. Anything else (blanks, a plus
// sign, hexadecimal, "inf", out of range) is left to strtod; false then.
template <class F>
bool ParsePlainDecimal(std::u16string_view text, F& value) {
    if (ParseExactDecimal(text, value))
        return true;
    char bytes[48];
    if (text.empty() || text.size() > sizeof bytes || text[0] == u'+')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (!IsDigit(c) && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E')
            return false;
        bytes[i] = static_cast<char>(c);
    }
    F parsed{};
    const auto result = std::from_chars(bytes, bytes + text.size(), parsed);
    if (result.ec != std::errc{})
        return false;
    value = parsed;
    return true;
}

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// Values written in documents are mostly small integers or have one or two
// decimals. For those the shortest text that reads back as the value (what
// std::to_chars writes) comes from an integer: with d decimals, the value
// is N / 10^d for an integer N exactly when dividing N by 10^d gives it
// back, both being exact and the division correctly rounded; the first d
// that works gives the fewest digits, and below 100000 the plain form is
// never longer than the exponent form. Null for every other value.
template <class F>
char* FormatShortDecimal(F value, char* out) {
    static constexpr F kScale[] = {1, 10, 100};
    if (!(value > -100000 && value < 100000) || (value == 0 && std::signbit(value)))
        return nullptr;
    for (int decimals = 0; decimals < 3; ++decimals) {
        // The nearest integer (the check below decides whether it is right).
        const F product = value * kScale[decimals];
        const auto scaled =
            static_cast<long long>(product < 0 ? product - F(0.5) : product + F(0.5));
        if (static_cast<F>(scaled) / kScale[decimals] != value)
            continue;
        unsigned long long digits = scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled)
                                               : static_cast<unsigned long long>(scaled);
        if (scaled < 0)
            *out++ = '-';
        char reversed[24];
        int count = 0;
        for (int place = 0; digits != 0 || place <= decimals; ++place) {
            if (place == decimals && decimals != 0)
                reversed[count++] = '.';
            reversed[count++] = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
        while (count > 0)
            *out++ = reversed[--count];
        return out;
    }
    return nullptr;
}

template <class N>
void FormatNumber(N value, WideString& text) {
    char buffer[64];
    char* end = nullptr;
    if constexpr (std::is_floating_point_v<N>)
        end = FormatShortDecimal(value, buffer);
    if (!end)
        end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    char16_t wide[64];
    const auto length = static_cast<std::size_t>(end - buffer);
    for (std::size_t at = 0; at < length; ++at)
        wide[at] = static_cast<unsigned char>(buffer[at]);
    text.assign(wide, length);
}

}  // namespace

bool Parse(std::u16string_view text, std::int32_t& value) {
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        value = static_cast<std::int32_t>(ParseHex(text.substr(2)));
    else
        value = ParseDecimal<std::int32_t>(text);
    return true;
}

bool Parse(std::u16string_view text, std::int64_t& value) {
    value = ParseDecimal<std::int64_t>(text);
    return true;
}

bool Parse(std::u16string_view text, bool& value) {
    if (text == u"true") {
        value = true;
        return true;
    }
    if (text == u"false") {
        value = false;
        return true;
    }
    return false;
}

bool Parse(std::u16string_view text, double& value) {
    if (ParsePlainDecimal(text, value))
        return true;
    const std::string bytes = AsciiPrefix(text);
    value = strtod_l(bytes.c_str(), nullptr, CLocale());
    return true;
}

bool Parse(std::u16string_view text, float& value) {
    if (ParsePlainDecimal(text, value))
        return true;
    const std::string bytes = AsciiPrefix(text);
    value = strtof_l(bytes.c_str(), nullptr, CLocale());
    return true;
}

void Format(std::int32_t value, WideString& text) {
    FormatNumber(value, text);
}

void Format(std::int64_t value, WideString& text) {
    FormatNumber(value, text);
}

void Format(bool value, WideString& text) {
    text = value ? u"true" : u"false";
}

void Format(double value, WideString& text) {
    FormatNumber(value, text);
}

void Format(float value, WideString& text) {
    FormatNumber(value, text);
}

}  // namespace AttributeValue
