#include "xml/io/NamespaceRegistry.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "modules/system/ModulePath.h"
#include "modules/system/String.h"
#include "platform/ModuleResources.h"
#include "services/CoreError.h"
#include "services/Logger.h"
#include "xml/model/XmlNamespace.h"

namespace {

struct ModuleEntry {
    const char16_t* uri;
    const char16_t* library;
};

// In the order a URI is compared; matched exactly.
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
    for (const ModuleEntry& module : kModules) {
        if (uri == module.uri) {
            LoadNamespaceModule(System::String(module.library));
            return Find(uri);
        }
    }
    LogWarning(u"Unknown namespace URI: '%s'", uri);
    return nullptr;
}

void LoadNamespaceModule(const System::String& fileName) {
    const System::String path = GetModuleDirectory() + System::String(u"/") + fileName;
    if (platform::LoadModule(path.View()))
        return;
    // An installed program has its modules in the library's module folder.
    const System::String folder = GetNamespaceModuleDirectory();
    const bool loaded =
        folder.Length() != 0 &&
        platform::LoadModule((folder + System::String(u"/") + fileName).View()) != nullptr;
    RaiseCoreErrorIf(!loaded, u"Can't load module %s", path);
}

platform::ModuleHandle GetLibraryModule() {
    const platform::ModuleHandle library = platform::ModuleOfThisCode();
    if (platform::HasResources(library))
        return library;
    // A program that links the shared library may carry the resources
    // itself (xmldoc carries the SVG schema).
    const platform::ModuleHandle program = platform::ProgramModule();
    return platform::HasResources(program) ? program : nullptr;
}
