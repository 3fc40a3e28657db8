#include "platform/com/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/SystemError.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"
#include "platform/com/FileStream.h"

namespace platform::com {

namespace {

// Fails with the code of `error`, described by the system's text for it.
HResult FailWithErrno(int error) {
    const HResult code = ResultFromErrno(error);
    const std::string text = SystemErrorText(error);
    if (!text.empty())
        SetErrorInfo(code, ToUtf16(text) + u".");
    return code;
}

}  // namespace

OutputFile::~OutputFile() = default;

HResult OutputFile::Open(std::u16string_view path) {
    direct_.Reset();
    if (path.empty())
        return E_INVALIDARG;
    // The system would end the path at the NUL, at another file.
    if (path.find(u'\0') != std::u16string_view::npos) {
        SetErrorInfo(E_INVALIDARG, u"The path holds a NUL character.");
        return E_INVALIDARG;
    }
    const std::string native = ToUtf8(path);
    struct stat info {};
    if (::stat(native.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return FailWithErrno(EISDIR);
        if (!S_ISREG(info.st_mode))
            return OpenInPlace(path, info.st_mode);
    } else if (errno != ENOENT) {
        return FailWithErrno(errno);
    }
    return replacement_.Open(path);
}

HResult OutputFile::OpenInPlace(std::u16string_view path, unsigned kind) {
    // Without O_CREAT and O_TRUNC: a device or FIFO is written as it is.
    // O_NONBLOCK makes opening a FIFO that nobody reads fail with ENXIO
    // instead of waiting for a reader.
    const std::string native = ToUtf8(path);
    const int fd = ::open(native.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO && S_ISFIFO(kind)) {
            SetErrorInfo(E_FAIL, u"No process is reading from the FIFO.");
            return E_FAIL;
        }
        return FailWithErrno(error);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        // Replaced by a regular file (or a folder) since it was looked at:
        // that is no target to write in place.
        ::close(fd);
        return Open(path);
    }
    // Writes wait for a slow reader like any blocking write.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return FailWithErrno(error);
    }
    direct_ = ComPtr<IStream>(new FileStream(fd));
    return S_OK;
}

IStream* OutputFile::Stream() const noexcept {
    return direct_ ? direct_.Get() : replacement_.Stream();
}

HResult OutputFile::Commit() {
    if (!direct_)
        return replacement_.Commit();
    const HResult result = direct_->commit();
    direct_.Reset();
    return result;
}

}  // namespace platform::com
