/*
 * Maps a namespace URI to a module library path from three sources, asked in order: entries the
 * program registers, string values under one registry key (user hive before machine hive), and
 * *.module files in the module folders. Find reads the registry and the files lazily, each once,
 * on the first lookup that gets past the earlier sources. Uris reads both and merges the three
 * maps without duplicates. Relative paths from the program or the registry resolve against the
 * program folder, and those from a file resolve against that file's folder.
 */
#include "xml/io/ModuleRegistrations.h"

#include <algorithm>
#include <cstdint>

#include "modules/system/ModulePath.h"
#include "platform/FolderFiles.h"
#include "platform/ModuleLoader.h"
#include "platform/RegistryHive.h"
#include "platform/Utf8.h"
#include "services/Logger.h"
#include "services/Settings.h"

namespace {

// Only a leading '/' counts as absolute; any other path is joined to a base folder.
bool IsAbsolute(std::u16string_view path) {
    return !path.empty() && path.front() == u'/';
}

// Strips spaces, tabs, CR, form feed and vertical tab from both ends but not '\n', on which
// ReadFile splits lines first.
std::u16string_view Trimmed(std::u16string_view text) {
    const auto blank = [](char16_t unit) {
        return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\f' || unit == u'\v';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A string value's text, up to its null unit; nothing for another type.
std::optional<std::u16string> StringData(const platform::RegistryValue& value) {
    if (value.type != platform::kRegistryString)
        return std::nullopt;
    std::u16string text;
    // The data is read as little-endian UTF-16 pairs, so a trailing odd byte is dropped. Text
    // stops at the first null unit, and data without a terminator yields all its units.
    for (std::size_t at = 0; at + 1 < value.data.size(); at += 2) {
        const char16_t unit =
            static_cast<char16_t>(value.data[at] | (std::uint16_t{value.data[at + 1]} << 8));
        if (unit == u'\0')
            break;
        text.push_back(unit);
    }
    return text;
}

}  // namespace

std::vector<System::String> ModuleRegistrations::ProcessFolders() {
    // The program's module directory always comes first; later folders are appended only when
    // their text differs from one already listed.
    std::vector<System::String> folders{GetModuleDirectory()};
    std::vector<std::u16string> more = platform::ModulePathFolders();
    if (std::u16string installed = platform::InstalledModuleFolder(); !installed.empty())
        more.push_back(std::move(installed));
    for (std::u16string& folder : more) {
        // Trailing slashes are stripped but a lone '/' is kept, so "lib/" and "lib" compare equal
        // while the root stays "/".
        while (folder.size() > 1 && folder.back() == u'/')
            folder.pop_back();
        const bool known = std::any_of(folders.begin(), folders.end(), [&](const auto& known) {
            return known.View() == std::u16string_view(folder);
        });
        if (!known)
            folders.emplace_back(std::move(folder));
    }
    return folders;
}

ModuleRegistrations::ModuleRegistrations(System::String programFolder,
                                         std::vector<System::String> moduleFolders)
    : programFolder_(programFolder.View()) {
    for (const System::String& folder : moduleFolders)
        folders_.emplace_back(folder.View());
    // places_ is built once here; an empty folder list ends with "no folder" rather than a
    // dangling "in ".
    places_ = u"the program's registrations, the registry key ";
    places_ += kSettingsRootPath;
    places_ += kRegistryKey;
    places_ += u", *.module files in ";
    for (std::size_t at = 0; at < folders_.size(); ++at) {
        if (at > 0)
            places_ += u", ";
        places_ += folders_[at];
    }
    if (folders_.empty())
        places_ += u"no folder";
}

std::u16string ModuleRegistrations::ResolveInProgramFolder(std::u16string_view file) const {
    if (IsAbsolute(file))
        return std::u16string(file);
    return programFolder_ + u"/" + std::u16string(file);
}

const std::u16string* ModuleRegistrations::Lookup(const Map& map, std::u16string_view uri) {
    const auto found =
        std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == uri; });
    return found == map.end() ? nullptr : &found->second;
}

void ModuleRegistrations::Register(const System::String& uri, const System::String& file) {
    const std::u16string key(uri.View());
    std::u16string path = ResolveInProgramFolder(file.View());
    // Replacing in place keeps the URI at its original position, which is the order Uris reports.
    const auto found = std::find_if(program_.begin(), program_.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    if (found != program_.end())
        found->second = std::move(path);
    else
        program_.emplace_back(key, std::move(path));
}

void ModuleRegistrations::ReadRegistry() {
    // The flag is set before reading, so a key that cannot be opened is not retried on later
    // lookups.
    registryRead_ = true;
    const std::u16string keyPath = std::u16string(kSettingsRootPath) + kRegistryKey;
    // The user's entries first: they win over the machine's for one URI.
    for (const platform::RegistryHive hive :
         {platform::RegistryHive::User, platform::RegistryHive::Machine}) {
        const platform::RegistryKeyHandle key = platform::RegistryKeyHandle::Open(
            platform::RegistryKeyHandle::Root(hive), keyPath, false);
        if (!key.IsOpen())
            continue;
        std::u16string name;
        platform::RegistryValue value;
        for (std::uint32_t index = 0; key.EnumValue(index, name, value) == platform::kRegistryOk;
             ++index) {
            const std::optional<std::u16string> file = StringData(value);
            // Unnamed values, non-string types, blank data and URIs already taken (by the user
            // hive, or earlier in the same key) are skipped. The data is trimmed before it is
            // resolved against the program folder.
            if (name.empty() || !file || Trimmed(*file).empty() || Lookup(registry_, name))
                continue;
            registry_.emplace_back(name, ResolveInProgramFolder(Trimmed(*file)));
        }
    }
}

void ModuleRegistrations::ReadFile(const std::u16string& folder, const std::u16string& name) {
    const std::u16string path = folder + u"/" + name;
    const auto ignore = [&](std::u16string_view why) {
        LogWarning(u"Module registration file '%s' is ignored: %s.", path, why);
    };
    const std::optional<std::string> bytes = platform::ReadSmallFile(path, kMaxFileSize);
    // A read failure or a file over kMaxFileSize gives one warning and adds nothing.
    if (!bytes)
        return ignore(u"it cannot be read, or is larger than 64 KiB");
    const std::u16string text = platform::ToUtf16(*bytes);
    std::optional<std::u16string> library;
    std::vector<std::u16string> namespaces;
    std::size_t lineNumber = 0;
    // Using start <= size lets a last line without '\n' be read. For "a\n" the loop reads "a",
    // then visits one empty line at start 2 and skips it.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        const std::u16string_view line =
            Trimmed(std::u16string_view(text).substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == u'#')
            continue;
        const std::size_t equals = line.find(u'=');
        // Any non-blank, non-comment line without '=' rejects the whole file, even after a valid
        // Library line. lineNumber also counts blank and comment lines, so the warning names the
        // file's real line.
        if (equals == std::u16string_view::npos) {
            const std::string number = std::to_string(lineNumber);
            return ignore(u"line " + std::u16string(number.begin(), number.end()) +
                          u" is not Key=Value");
        }
        const std::u16string_view key = Trimmed(line.substr(0, equals));
        const std::u16string_view value = Trimmed(line.substr(equals + 1));
        if (key == u"Library") {
            // A second Library line rejects the file even if both name the same library. An empty
            // Library value is stored here and rejected after the loop.
            if (library)
                return ignore(u"it names Library twice");
            library = value;
        } else if (key == u"Namespace" && !value.empty()) {
            namespaces.emplace_back(value);
        }
    }
    if (!library || library->empty())
        return ignore(u"it names no Library");
    if (namespaces.empty())
        return ignore(u"it names no Namespace");
    // The library resolves against the registration file's own folder, not the program folder.
    const std::u16string module = IsAbsolute(*library) ? *library : folder + u"/" + *library;
    // URIs are added only after the whole file has passed, so a rejected file registers none.
    for (std::u16string& uri : namespaces) {
        // The first file that names a URI serves it.
        if (!Lookup(files_, uri))
            files_.emplace_back(std::move(uri), module);
    }
}

void ModuleRegistrations::ReadFiles() {
    filesRead_ = true;
    // Folders are visited in constructor order; within one folder, the order FilesInFolder returns
    // decides which file claims a URI first.
    for (const std::u16string& folder : folders_) {
        for (const std::u16string& name : platform::FilesInFolder(folder, kFileSuffix))
            ReadFile(folder, name);
    }
}

std::optional<ModuleRegistrations::Entry> ModuleRegistrations::Find(std::u16string_view uri) {
    // A program entry answers without reading the registry or the files.
    if (const std::u16string* path = Lookup(program_, uri))
        return Entry{System::String(*path), Source::Program};
    if (!registryRead_)
        ReadRegistry();
    if (const std::u16string* path = Lookup(registry_, uri))
        return Entry{System::String(*path), Source::Registry};
    if (!filesRead_)
        ReadFiles();
    if (const std::u16string* path = Lookup(files_, uri))
        return Entry{System::String(*path), Source::File};
    return std::nullopt;
}

std::vector<System::String> ModuleRegistrations::Uris() {
    if (!registryRead_)
        ReadRegistry();
    if (!filesRead_)
        ReadFiles();
    std::vector<System::String> uris;
    for (const Map* map : {&program_, &registry_, &files_}) {
        for (const auto& entry : *map) {
            const auto& uri = entry.first;
            const bool known = std::any_of(uris.begin(), uris.end(), [&](const auto& known) {
                return known.View() == std::u16string_view(uri);
            });
            if (!known)
                uris.emplace_back(uri);
        }
    }
    return uris;
}
