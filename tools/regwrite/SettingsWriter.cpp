#include "tools/regwrite/SettingsWriter.h"

#include <algorithm>
#include <exception>

#include "modules/system/Encoder.h"
#include "modules/system/Exception.h"
#include "modules/system/FileStream.h"
#include "modules/system/Format.h"
#include "modules/system/RegKey.h"
#include "modules/system/SystemErrorText.h"
#include "modules/system/TextReader.h"
#include "platform/Utf8.h"
#include "services/Settings.h"

using System::String;

namespace {

bool IsDwordData(const String& data) {
    const std::u16string_view text = data.View();
    return text.size() > 2 && text[0] == u'0' && text[1] == u'x';
}

}  // namespace

// A settings file that is valid UTF-8 is read as UTF-8, without a
// byte-order mark at its start; any other keeps one character per byte,
// the form files in a single-byte code page need. `singleByte` holds one
// unit per byte of the file.
String SettingsWriter::DecodeFileText(const String& singleByte) {
    const std::u16string_view units = singleByte.View();
    if (std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x80; }))
        return singleByte;
    const std::string bytes = System::Encoder::Utf16ToNarrow(units);
    std::u16string decoded;
    if (platform::AppendUtf16Strict(decoded, bytes) != bytes.size())
        return singleByte;
    if (decoded.starts_with(u'\uFEFF'))
        decoded.erase(0, 1);
    return String(std::move(decoded));
}

SettingsWriter::SettingsMap SettingsWriter::Parse(const String& text) {
    SettingsMap settings;
    for (String line : text.Split(u'\n')) {
        line.Trim();
        if (line.Length() == 0 || line.View()[0] == u'#')
            continue;
        const std::int32_t equals = line.IndexOf(u'=');
        if (equals < 0)
            continue;
        // A line starting with '=' has no key: Substring(0, -1) raises.
        String key = line.Substring(0, equals - 1);
        String data = line.Substring(equals + 1, static_cast<std::int32_t>(line.Length()) - 1);
        key.Trim();
        data.Trim();
        settings[key] = data;
    }
    return settings;
}

void SettingsWriter::Report(const String& message) {
    std::fprintf(errors_, "Error: %s\n", platform::ToUtf8(message.View()).c_str());
    std::fflush(errors_);
}

bool SettingsWriter::Write(const String& key, const String& data) {
    const std::int32_t slash = key.LastIndexOf(u'\\');
    if (slash < 0)
        return true;  // no key path: skipped
    // A key starting with a backslash has an empty key path:
    // Substring(0, -1) raises.
    const String keyPath = key.Substring(0, slash - 1);
    const String valueName = key.Substring(slash + 1, static_cast<std::int32_t>(key.Length()) - 1);
    const bool isDword = IsDwordData(data);
    const std::uint32_t number =
        isDword ? static_cast<std::uint32_t>(System::Format::ParseHex(data)) : 0;

    RegKey registryKey(RegKey::LocalMachine(), (String(kSettingsRootPath) + keyPath).CStr(), true);
    // A key that could not be made keeps the reason as the last error.
    const bool written =
        registryKey.IsOpen() && (isDword ? registryKey.SetDword(valueName.CStr(), number)
                                         : registryKey.SetString(valueName.CStr(), data));
    if (!written) {
        Report(String(u"Can't write the setting '") + key + String(u"': ") +
               System::GetLastErrorText() + String(u"."));
    }
    return written;
}

bool SettingsWriter::WriteAll(const SettingsMap& settings) {
    // Writes share one transaction for a burst of them (the hive commits
    // the open transaction now and then); each write stays atomic and what
    // is saved is always a prefix of the writes in map order. A failure
    // that rolls the open transaction back takes the writes since the last
    // save with it: those are written again, each in a transaction of its
    // own, and batching ends there.
    std::optional<platform::RegistryWriteBatch> batch(std::in_place,
                                                      platform::RegistryHive::Machine);
    std::uint64_t saved = batch->SavedCount();
    const std::uint64_t lost = batch->LostCount();
    std::vector<SettingsMap::const_iterator> unsaved;
    bool allWritten = true;

    auto writeAgain = [&] {
        batch.reset();
        for (const auto& entry : unsaved) {
            if (!Write(entry->first, entry->second))
                allWritten = false;
        }
        unsaved.clear();
    };
    // Settles the unsaved writes after each write: saved ones leave the
    // list, lost ones are written again.
    auto settle = [&] {
        if (!batch)
            return;
        if (batch->LostCount() != lost) {
            writeAgain();
        } else if (batch->SavedCount() != saved) {
            saved = batch->SavedCount();
            unsaved.clear();
        }
    };
    auto finish = [&] {
        if (!batch)
            return;
        if (batch->Commit() != platform::kRegistryOk || batch->LostCount() != lost)
            writeAgain();
        batch.reset();
    };

    try {
        for (auto entry = settings.begin(); entry != settings.end(); ++entry) {
            if (Write(entry->first, entry->second)) {
                if (batch)
                    unsaved.push_back(entry);
            } else {
                allWritten = false;
            }
            settle();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return allWritten;
}

int SettingsWriter::Run(const String& path) {
    try {
        String text;
        {
            SmartPtr<System::IO::Stream> stream(new System::IO::FileStream(path, false, false));
            TextReader reader(stream, TextReader::kSingleByte);
            text = DecodeFileText(reader.ReadToEnd());
        }
        return WriteAll(Parse(text)) ? 0 : 1;
    } catch (const System::Exception& e) {
        Report(e.GetMessage());
    } catch (const std::exception& e) {
        // The run-time library's own failures (out of memory, say) stop the
        // run the same way.
        Report(String(platform::ToUtf16(e.what())));
    }
    return 1;
}
