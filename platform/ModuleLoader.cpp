#include "platform/ModuleLoader.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/SystemError.h"
#include "platform/Utf8.h"

namespace platform {

ModuleHandle LoadModule(std::u16string_view path, std::string* error) {
    const std::string native = ToUtf8(path);
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        if (error)
            *error = reason ? reason : "unknown error";
        // dlopen sets no errno of its own for most failures; keep the thread's
        // last error meaningful for callers that quote it.
        SetLastError(std::filesystem::exists(native) ? ENOEXEC : ENOENT);
    }
    return handle;
}

namespace {

// The file of the shared library that holds this code, as the loader named
// it; empty when the code is linked into the program itself.
std::string FileOfThisCode() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&FileOfThisCode), &info) || !info.dli_fname)
        return {};
    std::error_code ignored;
    const auto self = std::filesystem::canonical("/proc/self/exe", ignored);
    const auto holder = std::filesystem::canonical(info.dli_fname, ignored);
    if (holder.empty() || holder == self)
        return {};
    return info.dli_fname;
}

}  // namespace

ModuleHandle ModuleOfThisCode() {
    const std::string file = FileOfThisCode();
    return file.empty() ? nullptr : dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

std::u16string FolderOfThisCode() {
    const std::string file = FileOfThisCode();
    if (file.empty())
        return {};
    std::error_code ignored;
    return ToUtf16(std::filesystem::canonical(file, ignored).parent_path().string());
}

}  // namespace platform
