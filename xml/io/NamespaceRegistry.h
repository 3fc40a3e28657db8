// The namespace registry: namespace URI -> namespace object.
//
// Namespace objects enter themselves when they are constructed. A namespace
// that no loaded code has entered is served by a module library, loaded the
// first time a document needs it. A URI finds its module in this order
// (docs/namespace-modules.md):
//
//   1. four fixed namespaces, whose modules are files in the running
//      program's folder, when the file is there:
//        http://www.w3.org/2000/svg          libdrawing.so
//        http://www.w3.org/1999/XSL/Format   libpagefmt.so
//        urn:tamsil:plots                    libplots.so
//        urn:schemas-microsoft-com:vml       libshapes.so
//   2. what the program named with RegisterNamespaceModule;
//   3. the registry key SOFTWARE\Tamsil\Namespace Modules (user hive, then
//      machine hive);
//   4. registration files (*.module) in the module folders: the program's
//      folder, COREKIT_MODULE_PATH, the install's module folder.
//
// A module registers its namespace objects from its static initialisers;
// it reaches this registry because programs export the library's symbols.
// The schema documents a module carries (its "XML" resources 103 to 108)
// join the process's schema (SchemaStore) once it is loaded.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/ModuleLoader.h"

class XmlNamespace;

// Stores `object` under `uri` (a null URI as the empty one); a later call
// for the same URI replaces the earlier object. Not locked: it runs while
// static objects are constructed (or while a module loads, under the
// registry lock held by LookupNamespace).
COREKIT_API void RegisterNamespace(const System::String& uri, XmlNamespace* object);

// The namespace object for `uri`, loading the namespace's module first
// when one is known; null when there is none (after the one-line warning
// "Unknown namespace URI: '%s'; no module is registered for it (looked in:
// ...)" when no module is known). A module that fails to load raises as
// LoadNamespaceModule does. Lookups and the loads they cause run one at a
// time under a re-entrant lock.
COREKIT_API XmlNamespace* LookupNamespace(const System::String& uri);
COREKIT_API XmlNamespace* LookupNamespace(std::u16string_view uri);

// Loads the module library `fileName` (absolute, or relative to the running
// program's folder). Raises the core error "Can't load module %s: %s" with
// the full path and the loader's reason when it cannot.
COREKIT_API void LoadNamespaceModule(const System::String& fileName);

// Names `file` (absolute, or relative to the running program's folder) as
// the module of `uri`, for lookups of `uri` that come later; a later call
// for the same URI replaces the earlier file. It takes precedence over the
// registry and the registration files, not over the fixed namespaces whose
// file is in the program's folder.
COREKIT_API void RegisterNamespaceModule(const System::String& uri, const System::String& file);

// Every URI whose module a lookup would find now: the fixed namespaces
// whose file is in the program's folder, then those of the program's
// entries, the registry and the registration files; each once, without
// loading anything.
COREKIT_API std::vector<System::String> KnownNamespaceModuleUris();

// The namespace modules loaded so far, in the order they were loaded, each
// once; and their number, which only grows (cheap to read from any thread,
// for caches of what the modules carry).
COREKIT_API std::vector<platform::ModuleHandle> LoadedNamespaceModules();
COREKIT_API std::size_t LoadedNamespaceModuleCount() noexcept;

// The module that carries the program's own resources (its schema
// documents): the shared library the framework is linked into when that
// carries resources, else the program; null when neither has any.
COREKIT_API platform::ModuleHandle GetLibraryModule();
