// SaveToFile on every kind of target: a regular file is replaced in one
// step, anything else is written as what it is and never replaced by a
// file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempDir.h"
#include "platform/Utf8.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

namespace fs = std::filesystem;

const char16_t kDocument[] = u"<svg xmlns='http://www.w3.org/2000/svg'><rect width='2'/></svg>";
const std::string kSaved =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"2\"/></svg>";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Saves the document to `path`; the core error's text, or empty.
std::string Save(const fs::path& path) {
    XmlNamespace* svg = LookupNamespace(System::String(u"http://www.w3.org/2000/svg"));
    SmartPtr<XmlObject> root(svg->CreateObject(nullptr, u"svg"));
    root->LoadFromString(kDocument, nullptr, 0);
    try {
        root->SaveToFile(platform::ToUtf16(path.string()).c_str(), nullptr, 0);
    } catch (const ECoreException& error) {
        return platform::ToUtf8(error.GetMessageText());
    }
    return "";
}

// What arrives at the read end of a pipe or FIFO until the writers close.
std::string ReadAll(int fd) {
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return received;
}

TEST(SaveToFile, EachKindOfTargetGetsTheDocumentAndKeepsItsKind) {
    TempDir dir;
    const fs::path real = dir.Write("real.svg", "old");
    fs::create_symlink("real.svg", dir.Path() / "link.svg");
    fs::create_symlink("made.svg", dir.Path() / "dangling.svg");
    EXPECT_EQ(Save(dir.Path() / "link.svg"), "");
    EXPECT_EQ(Save(dir.Path() / "dangling.svg"), "");
    EXPECT_EQ(ReadFile(real), kSaved);
    EXPECT_EQ(ReadFile(dir.Path() / "made.svg"), kSaved);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.svg"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.svg"));

    // A FIFO with a reader.
    const fs::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    // The document fits the pipe's buffer, so the save does not wait for
    // the reader; reading first would see end of file while no writer has
    // the FIFO open yet.
    EXPECT_EQ(Save(fifo), "");
    EXPECT_EQ(ReadAll(reader), kSaved);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // Without a reader, at once, and a folder.
    EXPECT_EQ(Save(fifo),
              "Error writing file '" + fifo.string() + "': No process is reading from the FIFO.");
    fs::create_directory(dir.Path() / "folder");
    EXPECT_EQ(Save(dir.Path() / "folder"),
              "Error writing file '" + (dir.Path() / "folder").string() + "': Is a directory.");

    // A null device of our own (the system's must not be at stake).
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs privileges";
    const fs::path device = dir.Path() / "null";
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_EQ(Save(device), "");
    EXPECT_TRUE(fs::is_character_file(device));
}

}  // namespace
