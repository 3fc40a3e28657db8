/*
 * Wraps POSIX open, read, write, lseek and close so that a failure returns -1 after recording
 * errno through SetLastErrorFromErrno. Calls interrupted by a signal are retried. Paths arrive as
 * UTF-16 and reach the kernel as UTF-8. Reads and writes loop until the whole count is moved, so a
 * read returns fewer bytes only at the end of the file.
 */
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/SystemError.h"
#include "platform/Utf8.h"

namespace platform {

int OpenFileDescriptor(std::u16string_view path, const FileOpenOptions& options) {
    // O_CLOEXEC keeps the descriptor out of any program later started with exec.
    int flags = O_CLOEXEC | (options.access == FileAccess::ReadOnly ? O_RDONLY : O_RDWR);
    // Creating also truncates: an existing file is cut to zero length rather than opened as it is.
    if (options.create)
        flags |= O_CREAT | O_TRUNC;
    // The mode matters only when O_CREAT makes a new file, and the umask still clears bits from
    // it: 0666 with a umask of 022 gives 0644.
    const mode_t mode = options.readOnlyNew ? 0444 : 0666;
    int fd;
    do {
        fd = ::open(ToUtf8(path).c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return -1;
    }
    // A folder opens for reading on Linux; as a file it cannot be used.
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        SetLastErrorFromErrno();
        return -1;
    }
    return fd;
}

std::int64_t ReadFileDescriptor(int fd, void* data, std::size_t count) {
    auto* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    // Read until the count, the end of the file or an error: a short read
    // from a pipe or a signal is not the end of the file.
    while (done < count) {
        const ssize_t n = ::read(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastErrorFromErrno();
            return -1;
        }
        // Zero bytes is the end of the file: the count so far is returned, which can be less than
        // `count` or 0.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t WriteFileDescriptor(int fd, const void* data, std::size_t count) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastErrorFromErrno();
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t SeekFileDescriptor(int fd, std::int64_t offset, int origin) {
    // Origin 0 is from the start and 1 from the current position; any other value counts from the
    // end.
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(fd, static_cast<off_t>(offset), whence);
    if (position < 0) {
        SetLastErrorFromErrno();
        return -1;
    }
    // The new position, measured from the start of the file.
    return position;
}

int CloseFileDescriptor(int fd) {
    if (::close(fd) != 0) {
        SetLastErrorFromErrno();
        return -1;
    }
    return 0;
}

}  // namespace platform
