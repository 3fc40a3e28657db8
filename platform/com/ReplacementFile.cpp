#include "platform/com/ReplacementFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/Utf8.h"
#include "platform/com/FileStream.h"

namespace platform::com {

namespace {

// Different in every call, in this process and, with the process id, in
// any other one; O_EXCL settles the rare collision with a stranger's file.
std::string UniqueSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t mixed = now ^ (static_cast<std::uint64_t>(::getpid()) << 40) ^
                          (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15u);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string suffix;
    for (int i = 0; i < 12; ++i, mixed >>= 4)
        suffix.push_back(kDigits[mixed & 0xF]);
    return suffix;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names once symbolic links are followed, also when the
// last link names nothing yet: that name is then created rather than the
// link replaced. False for a chain of links that does not end.
bool Resolve(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) {
            path = resolved;
            return true;
        }
        // A dangling link: follow it by hand.
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            return true;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return false;
}

// A durable rename needs the folder's entry on disk too; failing to flush
// it loses nothing that is not lost anyway on a crash.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

ReplacementFile::~ReplacementFile() {
    Discard();
}

void ReplacementFile::Discard() noexcept {
    stream_.Reset();
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    if (targetLock_ >= 0)
        ::close(targetLock_);
    targetLock_ = -1;
}

HResult ReplacementFile::Open(std::u16string_view target) {
    Discard();
    if (target.empty())
        return E_INVALIDARG;
    target_ = ToUtf8(target);
    if (!Resolve(target_))
        return ResultFromErrno(ELOOP);
    const std::size_t slash = target_.rfind('/');
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (name.empty())
        return E_ACCESSDENIED;  // a path that ends in a slash names a folder

    mode_t mode = 0666;  // narrowed by the umask at creation
    bool keepMode = false;
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
        // Only a regular file is replaced: renaming over a device, a FIFO
        // or a socket would put a plain file in its place.
        if (!S_ISREG(info.st_mode))
            return E_ACCESSDENIED;
        // Renaming needs only the folder's permission; a file the caller
        // may not write stays protected as if it were opened for writing.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
            return ResultFromErrno(errno);
        mode = info.st_mode & 07777;
        keepMode = true;
        targetLock_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
        if (targetLock_ >= 0 && ::flock(targetLock_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            Discard();
            return error == EWOULDBLOCK ? E_SHARING_VIOLATION : ResultFromErrno(error);
        }
    }

    const std::string prefix = target_.substr(0, slash + 1) + "." + name + ".";
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        std::string candidate = prefix + UniqueSuffix() + ".tmp";
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    keepMode ? 0600 : mode);
        if (fd >= 0) {
            temporary_ = std::move(candidate);
        } else if (errno != EEXIST) {
            const int error = errno;
            Discard();
            return ResultFromErrno(error);
        }
    }
    if (fd < 0) {
        Discard();
        return E_FILE_EXISTS;
    }
    if (keepMode) {
        if (::fchmod(fd, mode) != 0) {
            const int error = errno;
            ::close(fd);
            Discard();
            return ResultFromErrno(error);
        }
        // The owner and group too, where the process may give them away;
        // otherwise the new file is the caller's.
        if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
        }
    }
    stream_ = ComPtr<IStream>(new FileStream(fd));
    return S_OK;
}

HResult ReplacementFile::Commit() {
    if (!stream_ || temporary_.empty())
        return E_UNEXPECTED;
    HResult result = stream_->commit();
    if (Succeeded(result) && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        result = ResultFromErrno(errno);
    if (Failed(result)) {
        Discard();
        return result;
    }
    temporary_.clear();
    SyncFolder(FolderOf(target_));
    Discard();
    return S_OK;
}

}  // namespace platform::com
