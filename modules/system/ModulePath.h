// The running program's own file, and the folder of namespace modules.
#pragma once

#include "modules/system/Export.h"
#include "modules/system/String.h"

// Full path of the executable file of the running process, cut to 1023
// units. Raises message 1037 when the path cannot be read.
COREKIT_API System::String GetModulePath();
// The folder of GetModulePath(), without a trailing slash.
COREKIT_API System::String GetModuleDirectory();

// The folder of installed namespace modules: corekit/modules beside the
// shared corekit library (lib/corekit/modules, in the build tree as in any
// install), or, when the library is linked into the program, the install's
// module folder named at build time; empty when there is none.
COREKIT_API System::String GetNamespaceModuleDirectory();
