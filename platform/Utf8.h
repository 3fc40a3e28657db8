// UTF-8 <-> UTF-16 transcoding at the boundary to the operating system and to
// libraries that speak UTF-8 (file paths, libxml2, SQLite, libcurl).
#pragma once

#include <string>
#include <string_view>

#include "modules/system/Export.h"

namespace platform {

// Appends the UTF-8 form of `text` to `out`. Unpaired surrogates become
// U+FFFD, so the result is always well-formed UTF-8.
COREKIT_API void AppendUtf8(std::string& out, std::u16string_view text);
COREKIT_API std::string ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of `text` up to its first unpaired surrogate and
// returns the number of UTF-16 units converted: text.size() when `text` is
// well-formed UTF-16, else the index of that surrogate.
COREKIT_API std::size_t AppendUtf8Strict(std::string& out, std::u16string_view text);

// Appends the UTF-16 form of `text` to `out`. Malformed sequences (stray
// continuation bytes, overlong forms, surrogates, values above U+10FFFF,
// truncated sequences) become one U+FFFD each.
COREKIT_API void AppendUtf16(std::u16string& out, std::string_view text);
COREKIT_API std::u16string ToUtf16(std::string_view text);

// Appends the UTF-16 form of `text` up to its first malformed sequence and
// returns the number of bytes converted: text.size() when `text` is valid
// UTF-8, else the offset of that sequence.
COREKIT_API std::size_t AppendUtf16Strict(std::u16string& out, std::string_view text);

}  // namespace platform
