/*
 * Converts 32-bit integers to and from UTF-16 text. IntToString writes lower-case hex or signed
 * decimal. ParseInt and ParseHex share ScanInteger, which reads the text the way the C library's
 * scanners do and reports whether any digit was found. A failed parse raises an Exception with an
 * empty message.
 */
#include "modules/system/Format.h"

#include <string>

namespace System {

namespace {

// The shared tail of %d and %x: white space, sign, [prefix,] digits.
// Returns false when no digit was read.
bool ScanInteger(std::u16string_view text, std::size_t pos, int base, std::uint32_t& value) {
    while (pos < text.size() && String::IsWhiteSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    // An optional 0x or 0X, taken only when a digit follows it (otherwise
    // its 0 is the number).
    if (base == 16 && pos + 2 < text.size() && text[pos] == u'0' &&
        (text[pos + 1] == u'x' || text[pos + 1] == u'X') &&
        Format::HexDigitValue(text[pos + 2]) >= 0) {
        pos += 2;
    }
    std::uint32_t result = 0;
    std::size_t digits = 0;
    // Overflow wraps modulo 2^32, so only the low 32 bits survive: "4294967297" gives 1.
    for (; pos < text.size(); ++pos, ++digits) {
        const int d = Format::HexDigitValue(text[pos]);
        // A digit that is valid hex but not below the base ends the number, so in base 10 "12a"
        // reads as 12.
        if (d < 0 || d >= base)
            break;
        result = result * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    }
    if (digits == 0)
        return false;
    // Negation is done in unsigned arithmetic: "-5" gives 4294967291, which the callers cast back
    // to -5.
    value = negative ? 0u - result : result;
    return true;
}

}  // namespace

String Format::IntToString(std::int32_t value, const String& spec) {
    std::string text;
    if (spec == u"hex") {
        static constexpr char kDigits[] = "0123456789abcdef";
        // Working on the unsigned bit pattern prints negatives as two's complement: -1 gives
        // "ffffffff". The do-while loop makes 0 give "0".
        auto u = static_cast<std::uint32_t>(value);
        do {
            text.insert(text.begin(), kDigits[u & 0xF]);
            u >>= 4;
        } while (u != 0);
    } else {
        text = std::to_string(value);
    }
    return String(text);
}

std::int32_t Format::ParseInt(const String& text) {
    std::uint32_t value = 0;
    if (!ScanInteger(text.View(), 0, 10, value))
        COREKIT_RAISE(Exception());
    return static_cast<std::int32_t>(value);
}

std::int32_t Format::ParseHex(const String& text) {
    const std::u16string_view view = text.View();
    std::uint32_t value = 0;
    // The leading literal must be a lower-case 0x, and scanning starts after it. The optional
    // prefix then still applies, so "0x0x1F" reads as 31.
    if (view.size() < 2 || view[0] != u'0' || view[1] != u'x' || !ScanInteger(view, 2, 16, value)) {
        COREKIT_RAISE(Exception());
    }
    return static_cast<std::int32_t>(value);
}

int Format::HexDigitValue(char16_t unit) noexcept {
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

}  // namespace System
