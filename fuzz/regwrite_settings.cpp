// The settings file reader of regwrite: bytes as a file holds them, decoded
// the way regwrite decodes a file, cut into settings, and the DWORD data
// read as regwrite reads it before writing. Nothing is written to a
// registry hive.
//
// A line starting with '=' raises IndexOutOfBoundsException, and DWORD data
// that is not a number raises the empty-message Exception of
// Format::ParseHex: both are regwrite's documented failures. Every setting
// read has its blanks trimmed from key and data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "modules/system/Exception.h"
#include "modules/system/Format.h"
#include "modules/system/String.h"
#include "tools/regwrite/SettingsWriter.h"

namespace {

bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

bool Trimmed(const System::String& text) {
    const std::u16string_view view = text.View();
    return view.empty() || (!IsBlank(view.front()) && !IsBlank(view.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As regwrite reads a file: one unit per byte, up to the first zero.
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::u16string units = fuzz::TextOf(bytes, true);
    const System::String text = SettingsWriter::DecodeFileText(System::String(units));
    SettingsWriter::SettingsMap settings;
    try {
        settings = SettingsWriter::Parse(text);
    } catch (const System::IndexOutOfBoundsException&) {
        return 0;
    }
    for (const auto& [key, value] : settings) {
        if (!Trimmed(key) || !Trimmed(value))
            fuzz::Fail("a setting keeps blanks around its key or data", key.View(), value.View());
        if (key.IndexOf(u'\n') >= 0 || value.IndexOf(u'\n') >= 0)
            fuzz::Fail("a setting spans lines", key.View(), value.View());
        const std::u16string_view data = value.View();
        if (data.size() > 2 && data.starts_with(u"0x")) {
            try {
                System::Format::ParseHex(value);
            } catch (const System::Exception&) {
                // unreadable DWORD data
            }
        }
    }
    return 0;
}
