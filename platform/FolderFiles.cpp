/*
 * Answers file and folder questions through std::filesystem, always using the error_code
 * overloads, so no exception escapes. A failure shows up as an empty list, the path returned
 * unchanged, false or nothing. Paths cross from UTF-16 to UTF-8 on the way in, and names go back
 * to UTF-16 on the way out.
 */
#include "platform/FolderFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/Utf8.h"

namespace platform {

namespace fs = std::filesystem;

std::vector<std::u16string> FilesInFolder(std::u16string_view folder, std::u16string_view suffix) {
    std::vector<std::string> names;
    const std::string narrowSuffix = ToUtf8(suffix);
    std::error_code error;
    // An error, whether from opening the folder or from stepping to the next entry, ends the loop;
    // names found before it are kept.
    for (fs::directory_iterator entry(fs::path(ToUtf8(folder)), error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        // The entry's own check follows links; an entry whose status cannot be read is skipped
        // rather than ending the listing.
        if (!entry->is_regular_file(ignored))
            continue;
        std::string name = entry->path().filename().string();
        // The name must be strictly longer than the suffix, so a file named exactly ".conf" is not
        // listed for the suffix ".conf".
        if (name.size() > narrowSuffix.size() && name.ends_with(narrowSuffix))
            names.push_back(std::move(name));
    }
    // Sorting the UTF-8 strings before conversion orders the names by their bytes.
    std::sort(names.begin(), names.end());
    std::vector<std::u16string> result;
    result.reserve(names.size());
    for (const std::string& name : names)
        result.push_back(ToUtf16(name));
    return result;
}

std::u16string AbsolutePath(std::u16string_view path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(ToUtf8(path)), error);
    return error ? std::u16string(path) : ToUtf16(absolute.string());
}

bool IsFile(std::u16string_view path) {
    std::error_code ignored;
    return fs::is_regular_file(fs::path(ToUtf8(path)), ignored);
}

std::optional<std::string> ReadSmallFile(std::u16string_view path, std::size_t limit) {
    const fs::path native(ToUtf8(path));
    std::error_code error;
    if (!fs::is_regular_file(native, error))
        return std::nullopt;
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    // A full read succeeds; the last, short read sets failbit yet leaves gcount above zero, so its
    // bytes are still appended before the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Stops as soon as the limit is passed, so a large file is never read whole; a limit of 0
        // accepts only an empty file.
        if (bytes.size() > limit)
            return std::nullopt;
    }
    // Only badbit marks a read error; failbit and eofbit are always set by the final read.
    if (in.bad())
        return std::nullopt;
    return bytes;
}

}  // namespace platform
