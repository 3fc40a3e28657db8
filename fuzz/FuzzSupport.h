// FuzzSupport: what the fuzz targets share. Fuzz inputs are bytes; the
// library speaks UTF-16, so the targets turn bytes into text in the two ways
// real callers do (UTF-8 from a file or a program, one unit per byte from a
// narrow source), and report a broken promise of the library by aborting
// with a line on standard error, which libFuzzer turns into a finding.
//
//   FuzzedDataProvider input(data, size);
//   const std::u16string text = fuzz::TextOf(input.ConsumeRemainingBytesAsString(), mode);
//   if (saved != again)
//       fuzz::Fail("the second save differs", saved, again);
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace fuzz {

// Bytes as UTF-8 (malformed sequences become U+FFFD) or, with `narrow`, one
// code unit per byte.
inline std::u16string TextOf(std::string_view bytes, bool narrow) {
    if (!narrow)
        return platform::ToUtf16(bytes);
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<unsigned char>(bytes[i]);
    return text;
}

inline std::string Shown(std::u16string_view text) {
    return platform::ToUtf8(text);
}

[[noreturn]] inline void Fail(const char* what, std::u16string_view first = {},
                              std::u16string_view second = {}) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    if (!first.empty())
        std::fprintf(stderr, "--- first\n%s\n", Shown(first).c_str());
    if (!second.empty())
        std::fprintf(stderr, "--- second\n%s\n", Shown(second).c_str());
    std::abort();
}

}  // namespace fuzz
