#include "platform/ModuleLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/SystemError.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

// The shared object that holds this code: the name it was loaded by and its
// canonical path; none when it is the program itself.
struct CodeHolder {
    const char* loadedAs = nullptr;
    std::filesystem::path path;
};

CodeHolder HolderOfThisCode() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&HolderOfThisCode), &info) || !info.dli_fname)
        return {};
    std::error_code ignored;
    const auto self = std::filesystem::canonical("/proc/self/exe", ignored);
    auto holder = std::filesystem::canonical(info.dli_fname, ignored);
    if (holder.empty() || holder == self)
        return {};
    return {info.dli_fname, std::move(holder)};
}

}  // namespace

ModuleHandle LoadModule(std::u16string_view path, std::string* error) {
    const std::string native = ToUtf8(path);
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        std::string reason = text ? text : "unknown error";
        // The loader names the file first; the caller names it already.
        if (reason.starts_with(native + ": "))
            reason.erase(0, native.size() + 2);
        if (error)
            *error = reason;
        // dlopen sets no errno of its own for most failures; keep the thread's
        // last error meaningful for callers that quote it.
        SetLastError(std::filesystem::exists(native) ? ENOEXEC : ENOENT);
    }
    return handle;
}

ModuleHandle ModuleOfThisCode() {
    const CodeHolder holder = HolderOfThisCode();
    return holder.loadedAs ? dlopen(holder.loadedAs, RTLD_NOW | RTLD_NOLOAD) : nullptr;
}

std::u16string InstalledModuleFolder() {
    const CodeHolder holder = HolderOfThisCode();
    if (holder.loadedAs)
        return ToUtf16((holder.path.parent_path() / "corekit" / "modules").string());
#ifdef COREKIT_MODULE_DIR
    return ToUtf16(COREKIT_MODULE_DIR);
#else
    return {};
#endif
}

std::vector<std::u16string> ModulePathFolders() {
    std::vector<std::u16string> folders;
    const char* value = std::getenv(kModulePathVariable);
    if (!value)
        return folders;
    const std::string_view text(value);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t colon = std::min(text.find(':', start), text.size());
        if (colon > start)
            folders.push_back(ToUtf16(text.substr(start, colon - start)));
        start = colon + 1;
    }
    return folders;
}

}  // namespace platform
