// Resources compiled into a module: files embedded at build time under a
// type and an integer id, found at run time by module, type and id.
//
// A module declares its resources in CMake with corekit_add_resources; the
// bytes live in the module's read-only data and stay valid while the module
// is loaded (modules are never unloaded). A module that declared none has no
// resources at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "modules/system/Export.h"
#include "platform/ModuleLoader.h"

namespace platform {

// The running program as a module.
COREKIT_API ModuleHandle ProgramModule();

// Whether `module` carries any resources; false for a null handle.
COREKIT_API bool HasResources(ModuleHandle module);

// The bytes of the resource of that type and id, or nothing when the module
// has no such resource.
COREKIT_API std::optional<std::span<const unsigned char>> FindResource(ModuleHandle module,
                                                                       std::string_view type,
                                                                       std::int32_t id);

}  // namespace platform
