#include "platform/xml/Utf16NameCache.h"

#include "platform/Utf8.h"

namespace platform::xml {

namespace {

// Whether the null-terminated `name` holds exactly `bytes`: read unit by
// unit up to the first difference, never past the end of either.
bool Holds(const std::string& bytes, const char* name) {
    const std::size_t size = bytes.size();
    for (std::size_t at = 0; at < size; ++at) {
        if (bytes[at] != name[at])
            return false;
    }
    return name[size] == '\0';
}

}  // namespace

const std::u16string& Utf16NameCache::Get(const char* name) {
    if (!table_)
        table_ = std::make_unique<Table>();
    const auto address = reinterpret_cast<std::uintptr_t>(name);
    const std::size_t set = (address * 0x9E3779B97F4A7C15u) >> 58;  // 6 bits: 64 sets
    Entry* const ways = &table_->entries[set * kWays];
    for (std::size_t way = 0; way < kWays; ++way) {
        if (ways[way].key == name && Holds(ways[way].bytes, name))
            return ways[way].text;
    }
    std::uint8_t& next = table_->nextWay[set];
    Entry& entry = ways[next];
    next = static_cast<std::uint8_t>((next + 1) % kWays);
    entry.key = name;
    entry.bytes.assign(name);
    entry.text.clear();
    AppendUtf16(entry.text, entry.bytes);
    return entry.text;
}

}  // namespace platform::xml
