// Utf16NameCache: the UTF-16 text of the element and attribute names the
// reader hands on, converted once per name instead of once per use.
//
// libxml2 interns the names of a document in its dictionary, so the same
// name arrives again and again as the same pointer: the cache finds a name
// by that pointer among the four entries of its set and keeps the name's
// bytes and its UTF-16 text there. A hit also compares the bytes, so a name
// that is not interned (or a pointer reused for another text) is still
// converted correctly.
//
//     Utf16NameCache names;
//     out.assign(names.Get(reinterpret_cast<const char*>(localName)));
//
// The text returned stays valid until the next call: copy it before asking
// for another name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::xml {

class Utf16NameCache {
public:
    // `name` is UTF-8, ending with a null byte.
    const std::u16string& Get(const char* name);

private:
    static constexpr std::size_t kWays = 4;
    static constexpr std::size_t kSets = 64;
    struct Entry {
        const char* key = nullptr;
        std::string bytes;
        std::u16string text;
    };
    struct Table {
        std::array<Entry, kWays * kSets> entries;
        std::array<std::uint8_t, kSets> nextWay{};  // replaced in turn
    };
    // Made at the first name: a reader that is handed no names (a short
    // text, a replay of captured content) does not pay for it.
    std::unique_ptr<Table> table_;
};

}  // namespace platform::xml
