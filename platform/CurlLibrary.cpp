/*
 * Loads libcurl once per process with dlopen and looks up every entry point the rest of platform/
 * calls, keeping the table, a success flag and the failure reason in one function-local static.
 * Load returns the table only when every lookup succeeded and otherwise copies the reason out.
 * Loaded returns the table whatever happened, so it means something only after Load has succeeded.
 * A failed lookup closes the library again; a complete one keeps it open until the process ends.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>

namespace platform::curl {
namespace {

// The one result of loading: `library` holds entry points only as far as the lookups got, so it
// may be used only when `loaded` is true.
struct Outcome {
    Library library{};
    bool loaded = false;
    std::string why;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& entry, std::string& why) {
    // Clears any earlier loader error, so that a non-null dlerror below belongs to this lookup and
    // not to an older one.
    dlerror();
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    if (entry)
        return true;
    const char* text = dlerror();
    // When dlsym returns null with no loader error, the reason names the library and the symbol,
    // e.g. "libcurl.so.4: no curl_url".
    why = text ? text : (std::string(kLibraryName) + ": no " + name);
    return false;
}

Outcome LoadOnce() {
    Outcome outcome;
    // RTLD_LOCAL: its symbols stay out of the way of a program that links
    // another libcurl; a program that has loaded this one gets it back.
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        outcome.why = text ? text : kLibraryName;
        return outcome;
    }
    Library& l = outcome.library;
    std::string& why = outcome.why;
    // The && chain stops at the first missing symbol, so `why` holds that symbol's reason and the
    // later entries stay unresolved.
    outcome.loaded = Resolve(handle, "curl_global_init", l.global_init, why) &&
                     Resolve(handle, "curl_easy_init", l.easy_init, why) &&
                     Resolve(handle, "curl_easy_setopt", l.easy_setopt, why) &&
                     Resolve(handle, "curl_easy_perform", l.easy_perform, why) &&
                     Resolve(handle, "curl_easy_cleanup", l.easy_cleanup, why) &&
                     Resolve(handle, "curl_easy_strerror", l.easy_strerror, why) &&
                     Resolve(handle, "curl_url", l.url, why) &&
                     Resolve(handle, "curl_url_set", l.url_set, why) &&
                     Resolve(handle, "curl_url_get", l.url_get, why) &&
                     Resolve(handle, "curl_url_cleanup", l.url_cleanup, why) &&
                     Resolve(handle, "curl_url_strerror", l.url_strerror, why) &&
                     Resolve(handle, "curl_slist_append", l.slist_append, why) &&
                     Resolve(handle, "curl_slist_free_all", l.slist_free_all, why) &&
                     Resolve(handle, "curl_free", l.free, why);
    // Once loaded, libcurl's global state lives until the process ends.
    if (!outcome.loaded)
        dlclose(handle);
    return outcome;
}

const Outcome& TheOutcome() {
    // A function-local static is initialised once even when threads race, so concurrent first
    // callers all wait for one LoadOnce.
    static const Outcome outcome = LoadOnce();
    return outcome;
}

}  // namespace

const Library* Load(std::string* why) {
    const Outcome& outcome = TheOutcome();
    if (outcome.loaded)
        return &outcome.library;
    if (why)
        *why = outcome.why;
    return nullptr;
}

const Library& Loaded() {
    return TheOutcome().library;
}

}  // namespace platform::curl
