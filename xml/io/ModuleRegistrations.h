// ModuleRegistrations: where a namespace URI finds the module library that
// serves it, when it is none of the namespace registry's fixed ones. Three
// sources, asked in this order, the first that names the URI deciding:
//
//   1. the program's own entries (RegisterNamespaceModule);
//   2. the registry: the string values of the key
//      SOFTWARE\Tamsil\Namespace Modules, value name = URI, data = module
//      file; the user hive first, then the machine hive. An installer
//      writes them with regwrite;
//   3. registration files, "<module name>.module", in the module folders:
//      the program's folder, the folders of COREKIT_MODULE_PATH, then the
//      install's module folder. Within a folder the files are read in the
//      order of their names.
//
// A registration file is UTF-8 text of Key=Value lines; blank lines and
// lines starting with '#' are skipped:
//
//   # corekit namespace module
//   Library=libdrawing.so
//   Namespace=http://www.w3.org/2000/svg
//
// Library (once) names the module library, relative to the file's folder or
// absolute; each Namespace line names one URI the module serves. Other keys
// are ignored. A file that breaks these rules is ignored with one warning.
//
// The registry and the files are read once, at the first Find that gets that
// far, and kept. URIs compare exactly (case-sensitively), also those read
// from the registry, whose names otherwise compare without case. The object
// is not locked: the namespace registry uses it under its own lock; a test
// or tool may make one of its own. The strings it returns are its callers'
// own (they share no text with it), so that they may travel to other
// threads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modules/system/Export.h"
#include "modules/system/String.h"

class COREKIT_API ModuleRegistrations {
public:
    // The registry key below the settings root (SOFTWARE\Tamsil\).
    static constexpr const char16_t* kRegistryKey = u"Namespace Modules";
    // The name ending of registration files.
    static constexpr const char16_t* kFileSuffix = u".module";
    // Larger files are not registration files, and are not read.
    static constexpr std::size_t kMaxFileSize = 64 * 1024;

    enum class Source { Program, Registry, File };

    struct Entry {
        System::String path;  // the module library, full path
        Source source = Source::Program;
    };

    // The module folders of this process, in search order, each once: the
    // program's folder, the folders of COREKIT_MODULE_PATH, the install's
    // module folder (when there is one).
    static std::vector<System::String> ProcessFolders();

    // `programFolder` is the base of relative files named by the program
    // and the registry; `moduleFolders` are searched for registration files
    // in their order.
    ModuleRegistrations(System::String programFolder, std::vector<System::String> moduleFolders);

    // Names `file` (absolute, or relative to the program's folder) as the
    // module of `uri`; a later call for the same URI replaces it.
    void Register(const System::String& uri, const System::String& file);

    // The module of `uri` from the first source that names it; nothing when
    // none does.
    std::optional<Entry> Find(std::u16string_view uri);

    // Every URI some source names, in the order Find asks them, each once.
    std::vector<System::String> Uris();

    // Where Find looks, as a part of one message line: "the program's
    // registrations, the registry key ..., *.module files in A, B".
    const std::u16string& Places() const { return places_; }

private:
    // URI -> module file, in the order they were first named.
    using Map = std::vector<std::pair<std::u16string, std::u16string>>;

    void ReadRegistry();
    void ReadFiles();
    void ReadFile(const std::u16string& folder, const std::u16string& name);
    std::u16string ResolveInProgramFolder(std::u16string_view file) const;
    static const std::u16string* Lookup(const Map& map, std::u16string_view uri);

    std::u16string programFolder_;
    std::vector<std::u16string> folders_;
    std::u16string places_;

    // The first entry of a URI counts (the program's: the last Register
    // call, which replaces in place).
    Map program_;
    Map registry_;
    Map files_;
    bool registryRead_ = false;
    bool filesRead_ = false;
};
