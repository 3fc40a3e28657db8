// The namespace registry: namespace URI -> namespace object.
//
// Namespace objects enter themselves when they are constructed. Four
// namespaces belong to module libraries that are loaded, from the running
// program's folder or else from the namespace module folder
// (GetNamespaceModuleDirectory), the first time a document needs them:
//
//   http://www.w3.org/2000/svg          libdrawing.so
//   http://www.w3.org/1999/XSL/Format   libpagefmt.so
//   urn:tamsil:plots                    libplots.so
//   urn:schemas-microsoft-com:vml       libshapes.so
//
// A module registers its namespace objects from its static initialisers;
// it links the shared library, and so reaches the program's registry.
#pragma once

#include <string_view>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/ModuleLoader.h"

class XmlNamespace;

// Stores `object` under `uri` (a null URI as the empty one); a later call
// for the same URI replaces the earlier object. Not locked: it runs while
// static objects are constructed (or while a module loads, under the
// registry lock held by LookupNamespace).
COREKIT_API void RegisterNamespace(const System::String& uri, XmlNamespace* object);

// The namespace object for `uri`, loading the module of a known namespace
// first when needed; null (after the warning "Unknown namespace URI: '%s'"
// for a URI no module serves) when there is none. Lookups and the loads
// they cause run one at a time under a re-entrant lock.
COREKIT_API XmlNamespace* LookupNamespace(const System::String& uri);
COREKIT_API XmlNamespace* LookupNamespace(std::u16string_view uri);

// Loads `fileName` from the running program's folder, or else from the
// namespace module folder; raises the core error "Can't load module %s"
// with the full path in the program's folder when neither loads.
COREKIT_API void LoadNamespaceModule(const System::String& fileName);

// The module that carries the library's resources (its schema documents):
// the shared library the framework is linked into when it has resources,
// else the program (which carries them when the framework is linked into
// it, and may carry its own when it links the shared library); null when
// neither has any.
COREKIT_API platform::ModuleHandle GetLibraryModule();
