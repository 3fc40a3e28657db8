// FormatQuery: the XPath text of a schema query, made from a printf-style
// format with "%s" placeholders and the names to put there.
//
// Names are substituted as they are, without escaping. The result is at
// most 2047 units: a longer query is cut without notice (and then usually
// fails as XPath).
#pragma once

#include <cstddef>

#include "modules/system/String.h"
#include "services/PrintfFormatter.h"

inline constexpr std::size_t kQueryBufferSize = 2048;

template <class... Args>
System::String FormatQuery(const char16_t* format, const Args&... texts) {
    char16_t buffer[kQueryBufferSize] = {};
    const PrintfFormatter::Result result =
        PrintfFormatter::FormatValues(buffer, kQueryBufferSize, format, texts...);
    return System::String(std::u16string(buffer, result.count));
}
