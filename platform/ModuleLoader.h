// Loading shared libraries at run time (dlopen). Loaded modules are never
// unloaded.
#pragma once

#include <string>
#include <string_view>

#include "modules/system/Export.h"

namespace platform {

// An opaque handle of a loaded module; null for none.
using ModuleHandle = void*;

// Loads the library at `path` (UTF-16, full path) with its initialisers run
// and every symbol resolved now; its own dependencies come from its run path
// (build modules with $ORIGIN). Null on failure, with the reason in `error`.
COREKIT_API ModuleHandle LoadModule(std::u16string_view path, std::string* error = nullptr);

// The shared library that holds this code, when it is linked into one; null
// when it is linked into the program itself.
COREKIT_API ModuleHandle ModuleOfThisCode();

// The folder of that shared library (UTF-16, no trailing slash); empty when
// the code is linked into the program itself.
COREKIT_API std::u16string FolderOfThisCode();

}  // namespace platform
