// Small questions about files and folders that configuration lookups ask:
// which files of a folder end in a given suffix, a path made absolute,
// whether a path names a file, and the bytes of a small file. Paths are UTF-16 and cross into the
// OS as UTF-8. None of them raises or sets a result the caller must check:
// a folder or file that cannot be read answers as absent.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"

namespace platform {

// The names (not paths) of the regular files, or links to them, directly in
// `folder` whose name ends in `suffix`, sorted by their bytes; empty when the
// folder does not exist or cannot be read.
std::vector<std::u16string> FilesInFolder(std::u16string_view folder, std::u16string_view suffix);

// `path` made absolute against the current folder (not resolved further);
// as given when it is absolute already or the current folder is unknown.
COREKIT_API std::u16string AbsolutePath(std::u16string_view path);

// Whether `path` names a regular file (following links).
bool IsFile(std::u16string_view path);

// The whole content of the regular file at `path` when it has at most
// `limit` bytes; nothing when it cannot be read or is larger.
std::optional<std::string> ReadSmallFile(std::u16string_view path, std::size_t limit);

}  // namespace platform
