#include "platform/ModuleResources.h"

#include <dlfcn.h>
#include <link.h>

#include "platform/ResourceTable.h"

namespace platform {

namespace {

// The module's own table. dlsym searches the module and then its
// dependencies, so a table found there may belong to a library the module
// links; only a table defined in the module itself counts.
const ResourceTable* TableOf(ModuleHandle module) {
    if (!module)
        return nullptr;
    void* symbol = dlsym(module, kResourceTableSymbol);
    if (!symbol)
        return nullptr;
    link_map* moduleMap = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &moduleMap) != 0 || !moduleMap)
        return nullptr;
    Dl_info info{};
    link_map* symbolMap = nullptr;
    if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP) ||
        symbolMap != moduleMap)
        return nullptr;
    return static_cast<const ResourceTable*>(symbol);
}

}  // namespace

ModuleHandle ProgramModule() {
    // The program's handle is never closed; asking again gives the same one.
    static ModuleHandle program = dlopen(nullptr, RTLD_NOW);
    return program;
}

bool HasResources(ModuleHandle module) {
    const ResourceTable* table = TableOf(module);
    return table && table->count > 0;
}

std::optional<std::span<const unsigned char>> FindResource(ModuleHandle module,
                                                           std::string_view type, std::int32_t id) {
    const ResourceTable* table = TableOf(module);
    if (!table)
        return std::nullopt;
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const ResourceEntry& entry = table->entries[i];
        if (entry.id == id && type == entry.type)
            return std::span<const unsigned char>(entry.data, entry.size);
    }
    return std::nullopt;
}

}  // namespace platform
