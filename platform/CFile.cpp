#include "platform/CFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/SystemError.h"
#include "platform/Utf8.h"

namespace platform {

std::FILE* OpenCFile(std::u16string_view path, const char* mode) {
    std::FILE* file = std::fopen(ToUtf8(path).c_str(), mode);
    if (!file) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    // A folder opens for reading on Linux; as a file it cannot be used.
    struct stat info;
    if (::fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        SetLastErrorFromErrno();
        return nullptr;
    }
    return file;
}

}  // namespace platform
