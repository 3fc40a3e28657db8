#include "xml/io/NamespaceRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "modules/system/ModulePath.h"
#include "modules/system/String.h"
#include "platform/FolderFiles.h"
#include "platform/ModuleResources.h"
#include "platform/Utf8.h"
#include "services/CoreError.h"
#include "services/Logger.h"
#include "xml/io/ModuleRegistrations.h"
#include "xml/model/XmlNamespace.h"

namespace {

struct ModuleEntry {
    const char16_t* uri;
    const char16_t* library;
};

// The fixed namespaces, in the order a URI is compared; matched exactly.
constexpr ModuleEntry kModules[] = {
    {u"http://www.w3.org/2000/svg", u"libdrawing.so"},
    {u"http://www.w3.org/1999/XSL/Format", u"libpagefmt.so"},
    {u"urn:tamsil:plots", u"libplots.so"},
    {u"urn:schemas-microsoft-com:vml", u"libshapes.so"},
};

// Found by any text view: a lookup for each child element of a loaded
// document makes no string.
std::map<System::String, XmlNamespace*, System::TextLess>& Registry() {
    static std::map<System::String, XmlNamespace*, System::TextLess> registry;
    return registry;
}

std::recursive_mutex& RegistryLock() {
    static std::recursive_mutex lock;
    return lock;
}
// The lock exists before any thread can look a namespace up.
[[maybe_unused]] std::recursive_mutex& g_lock_at_startup = RegistryLock();

// Advanced by every registration. A thread's remembered lookup is only
// trusted while the generation it was made in is current.
std::atomic<std::uint64_t> g_generation{1};

// The last namespace each thread found: a loading document asks for the
// same URI for nearly every element, and the answer then costs one
// comparison instead of the lock and the map.
struct LastLookup {
    std::u16string uri;
    XmlNamespace* found = nullptr;
    std::uint64_t generation = 0;
    // `uri` is the found namespace's own URI: a caller passing that
    // namespace's own text (as the child slots of its classes do) is
    // answered without comparing the text.
    bool ownUri = false;
};
thread_local LastLookup t_last;

XmlNamespace* Find(std::u16string_view uri) {
    const auto& registry = Registry();
    const auto found = registry.find(uri);
    return found == registry.end() ? nullptr : found->second;
}

// Where the modules of other namespaces are named; made at the first
// lookup that needs it (it reads the environment), under the registry lock.
ModuleRegistrations& Registrations() {
    static std::unique_ptr<ModuleRegistrations> registrations;
    if (!registrations)
        registrations = std::make_unique<ModuleRegistrations>(
            GetModuleDirectory(), ModuleRegistrations::ProcessFolders());
    return *registrations;
}

// The modules loaded so far. A lock of their own: the schema store reads
// them under its lock, and must never wait for the registry's, which a
// module load holds while the module's initialisers run.
struct LoadedModules {
    std::mutex lock;
    std::vector<platform::ModuleHandle> handles;
    std::atomic<std::size_t> count{0};
};
LoadedModules& Loaded() {
    static LoadedModules loaded;
    return loaded;
}
[[maybe_unused]] LoadedModules& g_loaded_at_startup = Loaded();

// The file in the program's folder, or the path as given when absolute.
System::String InProgramFolder(const System::String& file) {
    if (file.View().starts_with(u'/'))
        return file;
    return GetModuleDirectory() + System::String(u"/") + file;
}

// Loads the library at `path` under the registry lock (its initialisers
// enter namespaces, which only that lock guards).
void LoadModuleFile(const System::String& path) {
    std::string reason;
    const platform::ModuleHandle handle = platform::LoadModule(path.View(), &reason);
    if (!handle)
        RaiseCoreError(u"Can't load module %s: %s", path, platform::ToUtf16(reason));
    LoadedModules& loaded = Loaded();
    {
        std::lock_guard guard(loaded.lock);
        if (std::find(loaded.handles.begin(), loaded.handles.end(), handle) != loaded.handles.end())
            return;
        loaded.handles.push_back(handle);
        loaded.count.store(loaded.handles.size(), std::memory_order_release);
    }
    LogTrace(u"Loaded namespace module %s", path);
}

// The module of a URI that nothing has entered yet: loads it and looks the
// URI up again. Null, after the warning, when no module is known.
XmlNamespace* LoadModuleOf(std::u16string_view uri) {
    std::optional<System::String> fixedFile;
    for (const ModuleEntry& module : kModules) {
        if (uri == module.uri) {
            System::String path = InProgramFolder(System::String(module.library));
            if (platform::IsFile(path.View())) {
                LoadModuleFile(path);
                return Find(uri);
            }
            fixedFile = std::move(path);
            break;
        }
    }
    ModuleRegistrations& registrations = Registrations();
    if (const auto entry = registrations.Find(uri)) {
        LoadModuleFile(entry->path);
        return Find(uri);
    }
    if (Logger::IsEnabled(2)) {
        std::u16string places(fixedFile ? fixedFile->View() : std::u16string_view());
        if (fixedFile)
            places += u", ";
        places += registrations.Places();
        LogWarning(u"Unknown namespace URI: '%s'; no module is registered for it (looked in: %s)",
                   uri, places);
    }
    return nullptr;
}

}  // namespace

void RegisterNamespace(const System::String& uri, XmlNamespace* object) {
    Registry()[uri.IsNull() ? System::String(u"") : uri] = object;
    g_generation.fetch_add(1, std::memory_order_release);
}

XmlNamespace* LookupNamespace(const System::String& uri) {
    // The caller's string is only read here: copying it would touch its
    // reference count, which belongs to the caller's thread.
    return LookupNamespace(uri.View());
}

XmlNamespace* LookupNamespace(std::u16string_view uri) {
    LastLookup& last = t_last;
    if (last.found && last.generation == g_generation.load(std::memory_order_acquire)) {
        if (last.ownUri && uri.data() == last.found->GetUri() && uri.size() == last.uri.size())
            return last.found;
        if (System::SameText(last.uri, uri))
            return last.found;
    }
    std::lock_guard guard(RegistryLock());
    if (XmlNamespace* found = Find(uri)) {
        last.uri.assign(uri);
        last.found = found;
        last.ownUri = found->GetUri() && System::SameText(last.uri, found->GetUri());
        last.generation = g_generation.load(std::memory_order_relaxed);
        return found;
    }
    return LoadModuleOf(uri);
}

void LoadNamespaceModule(const System::String& fileName) {
    std::lock_guard guard(RegistryLock());
    LoadModuleFile(InProgramFolder(fileName));
}

void RegisterNamespaceModule(const System::String& uri, const System::String& file) {
    std::lock_guard guard(RegistryLock());
    Registrations().Register(uri, file);
}

std::vector<System::String> KnownNamespaceModuleUris() {
    std::lock_guard guard(RegistryLock());
    std::vector<System::String> uris;
    for (const ModuleEntry& module : kModules) {
        if (platform::IsFile(InProgramFolder(System::String(module.library)).View()))
            uris.emplace_back(module.uri);
    }
    for (System::String& uri : Registrations().Uris()) {
        const bool known = std::any_of(uris.begin(), uris.end(), [&](const auto& known) {
            return known.View() == uri.View();
        });
        if (!known)
            uris.push_back(std::move(uri));
    }
    return uris;
}

std::vector<platform::ModuleHandle> LoadedNamespaceModules() {
    LoadedModules& loaded = Loaded();
    std::lock_guard guard(loaded.lock);
    return loaded.handles;
}

std::size_t LoadedNamespaceModuleCount() noexcept {
    return Loaded().count.load(std::memory_order_acquire);
}

platform::ModuleHandle GetLibraryModule() {
    // The shared library's own resources when it carries any, else the
    // program's.
    if (platform::ModuleHandle library = platform::ModuleOfThisCode();
        library && platform::HasResources(library))
        return library;
    platform::ModuleHandle program = platform::ProgramModule();
    return platform::HasResources(program) ? program : nullptr;
}
