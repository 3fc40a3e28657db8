// Loading shared libraries at run time (dlopen), and the folders where the
// system's namespace modules are installed. Loaded modules are never
// unloaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"

namespace platform {

// An opaque handle of a loaded module; null for none.
using ModuleHandle = void*;

// Loads the library at `path` (UTF-16, full path) with its initialisers run
// and every symbol resolved now; its own dependencies come from its run path
// (build modules with $ORIGIN). Null on failure, with the loader's reason in
// `error` ("cannot open shared object file: No such file or directory",
// "invalid ELF header", "undefined symbol: name", ...), without the path the
// loader puts in front of it.
COREKIT_API ModuleHandle LoadModule(std::u16string_view path, std::string* error = nullptr);

// The shared library that holds this code, when it is linked into one; null
// when it is linked into the program itself.
COREKIT_API ModuleHandle ModuleOfThisCode();

// The install's module folder: `corekit/modules` in the folder of the shared
// library that holds this code, so that an install can be moved as a whole.
// Linked into the program (a static build), the folder the build named with
// COREKIT_MODULE_DIR; empty when it named none.
COREKIT_API std::u16string InstalledModuleFolder();

// The folders listed in the environment variable COREKIT_MODULE_PATH
// (separated by colons, empty entries skipped), in their order.
COREKIT_API std::vector<std::u16string> ModulePathFolders();

inline constexpr const char* kModulePathVariable = "COREKIT_MODULE_PATH";

}  // namespace platform
