// The small text readers of the library, each with what it promises:
//   0  Base64Decode of any text never fails, and decodes what Base64Encode
//      wrote back to the same bytes;
//   1  the typed-value parsers (AttributeValue::Parse): a value taken reads
//      back from its own formatted text as the same value;
//   2  Format::ParseInt and ParseHex read like the C library's "%d" and
//      "0x%x" (checked against a reading of the same rules here);
//   3  GetFormValue finds a value that the form holds under that name;
//   4  PathFromUrl: a "file:" URL made from a path by escaping its bytes
//      gives the path back, and any text gives a documented result.
// The first byte chooses, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "modules/system/Encoder.h"
#include "modules/system/Exception.h"
#include "modules/system/Format.h"
#include "platform/com/ComError.h"
#include "platform/com/Result.h"
#include "platform/xml/SaxReader.h"
#include "services/HttpRequest.h"
#include "xml/model/AttributeValue.h"

namespace {

void Base64(std::string_view bytes, std::u16string_view text) {
    std::int32_t decodedCount = 0;
    std::free(System::Encoder::Base64Decode(text.data(), static_cast<std::int32_t>(text.size()),
                                            decodedCount));

    std::int32_t charCount = 0;
    char16_t* encoded =
        System::Encoder::Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      static_cast<std::int32_t>(bytes.size()), charCount);
    std::int32_t byteCount = 0;
    std::uint8_t* decoded = System::Encoder::Base64Decode(encoded, charCount, byteCount);
    const bool same = static_cast<std::size_t>(byteCount) == bytes.size() &&
                      (bytes.empty() || std::memcmp(decoded, bytes.data(), bytes.size()) == 0);
    std::free(encoded);
    std::free(decoded);
    if (!same)
        fuzz::Fail("Base64Decode does not give back what Base64Encode wrote");
}

template <class T>
bool SameValue(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
void ReadsBack(std::u16string_view text) {
    T value{};
    if (!AttributeValue::Parse(text, value))
        return;
    std::u16string written;
    AttributeValue::Format(value, written);
    T again{};
    if (!AttributeValue::Parse(written, again) || !SameValue(value, again))
        fuzz::Fail("a parsed value does not read back from its own text", text, written);
}

bool IsCSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// What "%d" (or, after the literal "0x", "%x" with its optional 0x) reads
// from ASCII text.
struct Expected {
    bool known = true;  // false: not asked here
    std::optional<std::int32_t> value;
};
constexpr Expected kUnknown{false, std::nullopt};

// Numbers of more than 15 digits and a "0x" without digits after it are
// left to the library: how a reader wraps numbers that do not fit, or
// backs out of a prefix, is not asked here.
Expected ReadLikeScanf(std::u16string_view text, bool hex) {
    if (hex) {
        if (!text.starts_with(u"0x"))
            return {};
        text.remove_prefix(2);
    }
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (hex && i + 1 < text.size() && text[i] == u'0' &&
        (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        const int next = i + 2 < text.size() ? System::Format::HexDigitValue(text[i + 2]) : -1;
        if (next < 0)
            return kUnknown;
        i += 2;
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const int digit = hex ? System::Format::HexDigitValue(text[i])
                              : (text[i] >= u'0' && text[i] <= u'9' ? text[i] - u'0' : -1);
        if (digit < 0)
            break;
        if (digits == 15)
            return kUnknown;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    }
    if (digits == 0)
        return {};
    return {true,
            static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? 0 - value : value))};
}

void Integers(std::u16string_view text) {
    ReadsBack<std::int32_t>(text);
    ReadsBack<std::int64_t>(text);
    ReadsBack<bool>(text);
    ReadsBack<double>(text);
    ReadsBack<float>(text);
}

void ScanfIntegers(std::u16string_view text) {
    const std::u16string_view upToNull = text.substr(0, text.find(u'\0'));
    bool ascii = true;
    for (const char16_t c : upToNull)
        ascii = ascii && c < 0x80;
    for (const bool hex : {false, true}) {
        std::optional<std::int32_t> read;
        try {
            const System::String string{std::u16string(upToNull)};
            read = hex ? System::Format::ParseHex(string) : System::Format::ParseInt(string);
        } catch (const System::Exception& error) {
            // No number: the empty message. A unit past 255 has no narrow
            // form, which the readers may refuse as such.
            if (ascii && !error.GetMessageText().empty())
                throw;
        }
        if (!ascii)
            continue;
        const Expected expected = ReadLikeScanf(upToNull, hex);
        if (expected.known && read != expected.value)
            fuzz::Fail(hex ? "ParseHex does not read like 0x%x" : "ParseInt does not read like %d",
                       upToNull);
    }
}

void FormValue(std::u16string_view text) {
    // The name is the text up to the first '|', the form the rest.
    const std::size_t bar = text.find(u'|');
    if (bar == std::u16string_view::npos)
        return;
    const std::u16string name(text.substr(0, bar));
    const std::u16string form(text.substr(bar + 1));
    System::String value;
    try {
        value = GetFormValue(System::String(form), System::String(name));
    } catch (const System::UnreacheableCodeException&) {
        return;  // the name is not in the form
    }
    const std::u16string pair = name + u'=' + std::u16string(value.View());
    const bool standsThere =
        form.starts_with(pair) || form.find(u'&' + pair) != std::u16string::npos;
    if (!standsThere || value.IndexOf(u'&') >= 0)
        fuzz::Fail("GetFormValue gives a value the form does not hold under the name", form,
                   value.View());
}

void FileUrl(std::u16string_view text) {
    std::u16string path;
    const auto result = platform::xml::PathFromUrl(text, &path);
    if (result != platform::com::S_OK && result != platform::com::E_INVALIDARG &&
        result != platform::com::E_NOTIMPL)
        fuzz::Fail("PathFromUrl gives an undocumented result", text);
    if (result == platform::com::S_OK && path.empty())
        fuzz::Fail("PathFromUrl gives an empty path", text);
    platform::com::TakeErrorInfo(result);

    // A path made into a URL by escaping every byte that is not plain.
    if (text.empty() || text.front() != u'/' || text.find(u'\0') != std::u16string_view::npos)
        return;
    const std::string bytes = platform::ToUtf8(text);
    if (platform::ToUtf16(bytes) != text)
        return;  // an unpaired surrogate: no UTF-8 form
    std::u16string url = u"file://";
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            b == '/' || b == '.' || b == '-' || b == '_') {
            url += static_cast<char16_t>(b);
        } else {
            const char* const hex = "0123456789ABCDEF";
            url += u'%';
            url += static_cast<char16_t>(hex[b >> 4]);
            url += static_cast<char16_t>(hex[b & 15]);
        }
    }
    std::u16string back;
    if (platform::xml::PathFromUrl(url, &back) != platform::com::S_OK || back != text)
        fuzz::Fail("a file URL made from a path does not give the path back", url, back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::u16string text = fuzz::TextOf(bytes, (data[0] & 0x80) != 0);
    switch (data[0] % 5) {
        case 0:
            Base64(bytes, text);
            break;
        case 1:
            Integers(text);
            break;
        case 2:
            ScanfIntegers(text);
            break;
        case 3:
            FormValue(text);
            break;
        default:
            FileUrl(text);
            break;
    }
    return 0;
}
