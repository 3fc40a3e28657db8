/*
 * Implements IStream on a POSIX file descriptor. Open checks the path, turns access and
 * disposition into open() flags, rejects directories, takes the optional non-blocking flock for
 * kDenyWrite and only then truncates, and hands out a stream that owns the descriptor, which the
 * destructor closes. read and write loop over partial transfers and EINTR, and report errors
 * through TransferFailure, so that a code with no specific mapping carries the system's text as
 * error info for that same code.
 */
#include "platform/com/FileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/SystemError.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"

namespace platform::com {

namespace {

// The code of a failed read or write. Errors without a code of their own
// (a file past the size limit, an I/O error, a full quota) carry the
// system's text, which says more than E_FAIL's.
HResult TransferFailure(int error) {
    const HResult code = ResultFromErrno(error);
    // Only the generic E_FAIL gets a description; codes that already name the failure get none.
    if (code == E_FAIL) {
        const std::string text = SystemErrorText(error);
        if (!text.empty())
            SetErrorInfo(code, ToUtf16(text) + u".");
    }
    return code;
}

}  // namespace

HResult FileStream::Open(std::u16string_view path, FileAccess access, FileDisposition disposition,
                         FileShare share, ComPtr<IStream>& out) {
    // Reset first, so every failure return leaves `out` without a stream.
    out.Reset();
    if (path.empty())
        return E_INVALIDARG;
    // The system would end the path at the NUL, at another file.
    if (path.find(u'\0') != std::u16string_view::npos) {
        SetErrorInfo(E_INVALIDARG, u"The path holds a NUL character.");
        return E_INVALIDARG;
    }
    const std::string native = ToUtf8(path);
    int flags = O_CLOEXEC;
    switch (access) {
        case FileAccess::kRead:
            flags |= O_RDONLY;
            break;
        case FileAccess::kWrite:
            flags |= O_WRONLY;
            break;
        case FileAccess::kReadWrite:
            flags |= O_RDWR;
            break;
    }
    switch (disposition) {
        case FileDisposition::kOpenExisting:
            break;
        // Truncation waits until the lock is held, so that a file another
        // writer holds is not emptied under it.
        case FileDisposition::kCreateAlways:
            flags |= O_CREAT;
            break;
        case FileDisposition::kOpenAlways:
            flags |= O_CREAT;
            break;
        case FileDisposition::kCreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
    }
    // kCreateAlways truncates, which needs write access, so read-only access with it is refused
    // before anything is opened.
    const bool writes = access != FileAccess::kRead;
    if (!writes && disposition == FileDisposition::kCreateAlways)
        return E_INVALIDARG;
    // Mode 0666 is used only when O_CREAT creates the file, and the process umask narrows it.
    const int fd = ::open(native.c_str(), flags, 0666);
    if (fd < 0)
        return ResultFromErrno(errno);
    struct stat info {};
    // open() accepts a directory for read-only access, so a directory is caught here and reported
    // as access denied.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetErrorInfo(E_ACCESSDENIED, u"It is a directory.");
        return E_ACCESSDENIED;
    }
    if (share == FileShare::kDenyWrite) {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting,
        // and that is reported as a sharing violation.
        const int operation = (writes ? LOCK_EX : LOCK_SH) | LOCK_NB;
        if (::flock(fd, operation) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? E_SHARING_VIOLATION : ResultFromErrno(error);
        }
    }
    if (disposition == FileDisposition::kCreateAlways && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return ResultFromErrno(error);
    }
    auto* stream = new FileStream(fd);
    return ComPtr<FileStream>(stream).As(out);
}

FileStream::~FileStream() {
    ::close(fd_);
}

HResult FileStream::read(void* buffer, std::uint32_t size, std::uint32_t* read) {
    if (read)
        *read = 0;
    if (!buffer && size)
        return E_POINTER;
    std::uint32_t total = 0;
    // Loops because read() may return fewer bytes than asked; a return of 0 is the end of the
    // file, so S_OK with a short count means the file ended.
    while (total < size) {
        const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, size - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // On failure, *read still reports the bytes transferred before the error.
            if (read)
                *read = total;
            return TransferFailure(errno);
        }
        if (n == 0)
            break;
        total += static_cast<std::uint32_t>(n);
    }
    if (read)
        *read = total;
    return S_OK;
}

HResult FileStream::write(const void* data, std::uint32_t size, std::uint32_t* written) {
    if (written)
        *written = 0;
    if (!data && size)
        return E_POINTER;
    std::uint32_t total = 0;
    // Unlike read, keeps going until all `size` bytes are written or an error other than EINTR
    // occurs.
    while (total < size) {
        const ssize_t n = ::write(fd_, static_cast<const char*>(data) + total, size - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (written)
                *written = total;
            return TransferFailure(errno);
        }
        total += static_cast<std::uint32_t>(n);
    }
    if (written)
        *written = total;
    return S_OK;
}

HResult FileStream::seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* position) {
    int whence = SEEK_SET;
    if (origin == SeekOrigin::kCurrent)
        whence = SEEK_CUR;
    if (origin == SeekOrigin::kEnd)
        whence = SEEK_END;
    const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    // EINVAL here comes from a resulting position that would lie before the start of the file.
    if (result < 0)
        return errno == EINVAL ? E_INVALIDARG : ResultFromErrno(errno);
    if (position)
        *position = static_cast<std::uint64_t>(result);
    return S_OK;
}

HResult FileStream::getSize(std::uint64_t* size) {
    if (!size)
        return E_POINTER;
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        return ResultFromErrno(errno);
    *size = static_cast<std::uint64_t>(info.st_size);
    return S_OK;
}

HResult FileStream::setSize(std::uint64_t size) {
    // ftruncate shortens the file or extends it with zero bytes, and it leaves the current
    // position where it was.
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        return ResultFromErrno(errno);
    return S_OK;
}

HResult FileStream::commit() {
    // EINVAL means the descriptor refers to something that cannot be synced, and that counts as
    // success.
    if (::fsync(fd_) != 0 && errno != EINVAL)
        return ResultFromErrno(errno);
    return S_OK;
}

}  // namespace platform::com
