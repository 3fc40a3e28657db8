// The table of resources compiled into one module (the program or a shared
// library). corekit_add_resources (cmake/CorekitResources.cmake) generates
// one such table per target and exports it under kResourceTableSymbol;
// nothing else defines it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct ResourceEntry {
    const char* type;  // "XML", ...: compared exactly
    std::int32_t id;
    const unsigned char* data;
    std::size_t size;
};

struct ResourceTable {
    std::uint32_t count;
    const ResourceEntry* entries;
};

inline constexpr const char* kResourceTableSymbol = "corekit_resource_table";

}  // namespace platform
