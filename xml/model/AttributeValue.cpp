#include "xml/model/AttributeValue.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include "modules/system/Format.h"

namespace AttributeValue {
namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsXmlSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The text without the XML white space around it.
std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// An optional sign and decimal digits, nothing else, within the limits of
// I.
template <class I>
bool ParseDecimal(std::u16string_view text, I& value) {
    using U = std::make_unsigned_t<I>;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return false;
    const U limit = negative ? static_cast<U>(std::numeric_limits<I>::max()) + 1u
                             : static_cast<U>(std::numeric_limits<I>::max());
    U magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return false;
        const U digit = static_cast<U>(text[i] - u'0');
        if (magnitude > (limit - digit) / 10u)
            return false;
        magnitude = magnitude * 10u + digit;
    }
    if (!negative)
        value = static_cast<I>(magnitude);
    else if (magnitude == static_cast<U>(std::numeric_limits<I>::max()) + 1u)
        value = std::numeric_limits<I>::min();
    else
        value = -static_cast<I>(magnitude);
    return true;
}

// Hexadecimal digits, nothing else, up to 32 bits; the value is their bit
// pattern.
bool ParseHex(std::u16string_view digits, std::int32_t& value) {
    if (digits.empty())
        return false;
    std::uint32_t bits = 0;
    for (char16_t c : digits) {
        const int digit = System::Format::HexDigitValue(c);
        if (digit < 0 || bits > 0x0FFFFFFFu)
            return false;
        bits = bits * 16u + static_cast<unsigned>(digit);
    }
    value = static_cast<std::int32_t>(bits);
    return true;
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

// Whether the text is a decimal floating-point number: an optional sign,
// digits with an optional point (at least one digit), then an optional
// exponent: "e" or "E", an optional sign, digits.
bool IsDecimalNumber(std::u16string_view text) {
    const std::size_t size = text.size();
    std::size_t i = 0;
    if (i < size && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    std::size_t digits = 0;
    for (; i < size && IsDigit(text[i]); ++i)
        ++digits;
    if (i < size && text[i] == u'.') {
        for (++i; i < size && IsDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < size && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const std::size_t exponent = i;
        while (i < size && IsDigit(text[i]))
            ++i;
        if (i == exponent)
            return false;
    }
    return i == size;
}

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

double ReadWithCLocale(const char* bytes, double) {
    return strtod_l(bytes, nullptr, CLocale());
}

float ReadWithCLocale(const char* bytes, float) {
    return strtof_l(bytes, nullptr, CLocale());
}

// Short plain decimals take the exact road; other decimal numbers ("1e3",
// long fractions) are read with from_chars, which rounds as strtod does.
// Outside the type's range from_chars takes nothing: a value too small
// rounds as strtod rounds it (to a subnormal or 0), one too large for the
// type is refused.
template <class F>
[[gnu::noinline]] bool ParseFloating(std::u16string_view text, F& value) {
    if (ParseExactDecimal(text, value))
        return true;
    if (!IsDecimalNumber(text))
        return false;
    if (text.front() == u'+')  // which from_chars does not take
        text.remove_prefix(1);
    // The syntax is checked: every unit is ASCII.
    char small[64];
    std::string large;
    char* bytes = small;
    if (text.size() >= sizeof small) {
        large.resize(text.size());
        bytes = large.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(text[i]);
    bytes[text.size()] = 0;
    F parsed{};
    const auto result = std::from_chars(bytes, bytes + text.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        parsed = ReadWithCLocale(bytes, F{});
        if (std::isinf(parsed))
            return false;
    } else if (result.ec != std::errc{} || result.ptr != bytes + text.size()) {
        return false;
    }
    value = parsed;
    return true;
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

// Each tries the text as it is first: values in documents rarely have
// white space around them, and trimming costs as much as a short parse.

bool Parse(std::u16string_view text, std::int32_t& value) {
    const auto parse = [&value](std::u16string_view candidate) {
        if (candidate.size() > 2 && candidate[0] == u'0' &&
            (candidate[1] == u'x' || candidate[1] == u'X'))
            return ParseHex(candidate.substr(2), value);
        return ParseDecimal(candidate, value);
    };
    if (parse(text))
        return true;
    const std::u16string_view trimmed = Trimmed(text);
    return trimmed.size() != text.size() && parse(trimmed);
}

bool Parse(std::u16string_view text, std::int64_t& value) {
    if (ParseDecimal(text, value))
        return true;
    const std::u16string_view trimmed = Trimmed(text);
    return trimmed.size() != text.size() && ParseDecimal(trimmed, value);
}

bool Parse(std::u16string_view text, bool& value) {
    text = Trimmed(text);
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
    return ParseExactDecimal(text, value) || ParseFloating(Trimmed(text), value);
}

bool Parse(std::u16string_view text, float& value) {
    return ParseExactDecimal(text, value) || ParseFloating(Trimmed(text), value);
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
