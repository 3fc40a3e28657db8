// OutputFile: a regular file (or a new name) is replaced in one step, any
// other kind of file is written where it is; nothing that is not a regular
// file is ever replaced by one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "XmlTestSupport.h"
#include "platform/com/ComError.h"
#include "platform/com/OutputFile.h"

namespace {

using namespace platform::com;
using xmltest::ReadFile;
using xmltest::TempDir;

namespace fs = std::filesystem;

const std::string kDocument = "<doc>new</doc>\n";

// Opens `path`, writes the document and commits; the failure's description
// (or the code's text) in `why`.
HResult Save(const fs::path& path, std::string* why = nullptr) {
    OutputFile file;
    HResult hr = file.Open(platform::ToUtf16(path.string()));
    if (Succeeded(hr)) {
        hr = file.Stream()->write(kDocument.data(), static_cast<std::uint32_t>(kDocument.size()),
                                  nullptr);
    }
    if (Succeeded(hr))
        hr = file.Commit();
    if (Failed(hr) && why) {
        const auto description = TakeErrorInfo(hr);
        *why = platform::ToUtf8(description ? *description : DescribeResult(hr));
    }
    return hr;
}

fs::file_type TypeOf(const fs::path& path) {
    return fs::symlink_status(path).type();
}

// Everything written into the read end of a pipe or FIFO until its writers
// are gone.
class Drain {
public:
    explicit Drain(int fd)
        : fd_(fd), thread_([this] {
              char buffer[4096];
              for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
                  received_.append(buffer, static_cast<std::size_t>(n));
          }) {}
    ~Drain() {
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    std::string Received() {
        thread_.join();
        return received_;
    }

private:
    int fd_;
    std::string received_;
    std::thread thread_;
};

TEST(OutputFile, RegularFilesAndNewNamesAreReplacedInOneStep) {
    TempDir dir;
    const auto real = dir.Write("real.xml", "old contents");
    fs::permissions(real, fs::perms(0640));
    fs::create_symlink("real.xml", dir.Path() / "link.xml");
    fs::create_symlink("made.xml", dir.Path() / "dangling.xml");
    const struct {
        const char* name;
        fs::path path;
        fs::path written;  // where the document lands
    } cases[] = {
        {"a regular file", real, real},
        {"a link to a regular file", dir.Path() / "link.xml", real},
        {"a dangling link", dir.Path() / "dangling.xml", dir.Path() / "made.xml"},
        {"a new name", dir.Path() / "new.xml", dir.Path() / "new.xml"},
    };
    for (const auto& c : cases) {
        fs::resize_file(real, 0);
        ASSERT_EQ(Save(c.path), S_OK) << c.name;
        EXPECT_EQ(ReadFile(c.written), kDocument) << c.name;
        EXPECT_EQ(TypeOf(c.written), fs::file_type::regular) << c.name;
    }
    // Links stay links, the replaced file keeps its permission bits, and no
    // temporary file is left.
    EXPECT_EQ(TypeOf(dir.Path() / "link.xml"), fs::file_type::symlink);
    EXPECT_EQ(TypeOf(dir.Path() / "dangling.xml"), fs::file_type::symlink);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 5u);
}

TEST(OutputFile, DevicesAndFifosAreWrittenWhereTheyAre) {
    TempDir dir;
    // A FIFO with a reader gets the document; it stays a FIFO.
    const fs::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
        // The document fits the pipe's buffer, so the save does not wait
        // for the reader; reading first would see end of file while no
        // writer has the FIFO open yet.
        ASSERT_EQ(Save(fifo), S_OK);
        Drain drain(reader);
        EXPECT_EQ(drain.Received(), kDocument);
    }
    EXPECT_EQ(TypeOf(fifo), fs::file_type::fifo);

    // A link to a pipe through /proc (as /dev/stdout is when output is
    // piped) writes into the pipe.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const fs::path toPipe = dir.Path() / "to-pipe";
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipe[1]), toPipe);
    {
        Drain drain(pipe[0]);
        ASSERT_EQ(Save(toPipe), S_OK);
        ::close(pipe[1]);
        EXPECT_EQ(drain.Received(), kDocument);
    }
    EXPECT_EQ(TypeOf(toPipe), fs::file_type::symlink);

    // A character device: a node of the null device of our own, so that a
    // save that replaced it would not harm the system's.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs privileges";
    const fs::path device = dir.Path() / "null";
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(Save(device), S_OK);
    EXPECT_EQ(TypeOf(device), fs::file_type::character);
}

TEST(OutputFile, RefusesAFolderAndAFifoNobodyReads) {
    TempDir dir;
    const fs::path folder = dir.Path() / "folder";
    fs::create_directory(folder);
    const fs::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        fs::path path;
        std::string why;
        fs::file_type type;
    } cases[] = {
        {folder, "Is a directory.", fs::file_type::directory},
        // At once: a save does not wait for a reader that may never come.
        {fifo, "No process is reading from the FIFO.", fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_TRUE(Failed(Save(c.path, &why))) << c.path;
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(TypeOf(c.path), c.type);
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
