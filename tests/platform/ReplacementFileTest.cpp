// ReplacementFile: the target changes only at Commit, and nothing but the
// target is left in its folder, whatever happens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "XmlTestSupport.h"
#include "platform/Utf8.h"
#include "platform/com/FileStream.h"
#include "platform/com/ReplacementFile.h"

namespace {

using namespace platform::com;
using xmltest::ReadFile;
using xmltest::TempDir;

// Names of the folder's direct entries, as a set so a test can compare the whole folder at once in
// any order; a leftover temporary file shows up as an extra name.
std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::u16string Native(const std::filesystem::path& path) {
    return platform::ToUtf16(path.string());
}

// Hands all of bytes to the opened file's stream in one call, asking for no count of bytes
// written; it needs a successful Open first, since a refused Open leaves Stream() null.
HResult Write(ReplacementFile& file, const std::string& bytes) {
    return file.Stream()->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr);
}

TEST(ReplacementFile, CommitPutsTheNewContentsInPlaceWithTheTargetsPermissions) {
    TempDir dir;
    const auto target = dir.Write("doc.xml", "old contents");
    // Set before Open, so the mode checked after Commit is one this test chose for the target.
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    {
        ReplacementFile file;
        ASSERT_EQ(file.Open(Native(target)), S_OK);
        ASSERT_EQ(Write(file, "new"), S_OK);
        // Written, not yet in place: the target is as it was, the new file
        // lies beside it.
        EXPECT_EQ(ReadFile(target), "old contents");
        // Exactly two entries: the untouched doc.xml and one new file made in the target's own
        // folder.
        EXPECT_EQ(Entries(dir.Path()).size(), 2u);
        ASSERT_EQ(file.Commit(), S_OK);
    }
    // Read after the block has destroyed the ReplacementFile, so this holds only if committed
    // content outlives the object and its destruction removes nothing else.
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"doc.xml"});
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits of st_mode and keeps the permission, setuid,
    // setgid and sticky bits, so any extra bit fails the match.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(ReplacementFile, CreatesAMissingTarget) {
    TempDir dir;
    const auto target = dir.Path() / "fresh.xml";
    ReplacementFile file;
    ASSERT_EQ(file.Open(Native(target)), S_OK);
    ASSERT_EQ(Write(file, "made"), S_OK);
    ASSERT_EQ(file.Commit(), S_OK);
    EXPECT_EQ(ReadFile(target), "made");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"fresh.xml"});
}

TEST(ReplacementFile, AReplacementDroppedWithoutCommitLeavesNoTrace) {
    TempDir dir;
    const auto target = dir.Write("doc.xml", "old contents");
    {
        ReplacementFile file;
        ASSERT_EQ(file.Open(Native(target)), S_OK);
        // A 100000-byte write that is then abandoned: leaving the block destroys the object
        // without Commit, which must discard the new file and keep the target.
        ASSERT_EQ(Write(file, std::string(100000, 'x')), S_OK);
    }
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"doc.xml"});
}

TEST(ReplacementFile, RefusesWhatItCannotReplace) {
    TempDir dir;
    const auto target = dir.Write("doc.xml", "old contents");
    std::filesystem::create_directory(dir.Path() / "folder");
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    // Kept open with kDenyWrite so the first case meets a target that another writer holds.
    ComPtr<IStream> holder;
    ASSERT_EQ(FileStream::Open(Native(target), FileAccess::kWrite, FileDisposition::kOpenAlways,
                               FileShare::kDenyWrite, holder),
              S_OK);
    const struct {
        std::filesystem::path path;
        HResult expected;
    } cases[] = {
        {target, E_SHARING_VIOLATION},                           // a writer denies writing
        {dir.Path() / "folder", E_ACCESSDENIED},                 // a folder
        {dir.Path() / "missing" / "doc.xml", E_FILE_NOT_FOUND},  // no such folder
        {dir.Path() / "fifo", E_ACCESSDENIED},                   // not a regular file
        {std::filesystem::path(), E_INVALIDARG},
    };
    // Every refused Open leaves the object unopened: no stream, and Commit answers E_UNEXPECTED.
    for (const auto& c : cases) {
        ReplacementFile file;
        EXPECT_EQ(file.Open(Native(c.path)), c.expected) << c.path;
        EXPECT_EQ(file.Stream(), nullptr);
        EXPECT_EQ(file.Commit(), E_UNEXPECTED);
    }
    EXPECT_EQ(ReadFile(target), "old contents");
    // The folder holds exactly what the test made: no refused case left a file behind or turned
    // the fifo or the folder into something else.
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"doc.xml", "fifo", "folder"}));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.Path() / "fifo"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "folder"));
    // Once the other writer is gone, the target can be replaced.
    holder.Reset();
    ReplacementFile file;
    EXPECT_EQ(file.Open(Native(target)), S_OK);
}

TEST(ReplacementFile, RefusesAFileTheCallerMayNotWrite) {
    // Permission bits do not stop a process with effective user id 0, so the refusal this test
    // expects could not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "a privileged process may write every file";
    TempDir dir;
    const auto target = dir.Write("doc.xml", "old contents");
    // Read-only for everyone, so opening the target for writing is refused.
    std::filesystem::permissions(target, std::filesystem::perms(0444));
    ReplacementFile file;
    EXPECT_EQ(file.Open(Native(target)), E_ACCESSDENIED);
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"doc.xml"});
}

TEST(ReplacementFile, ReplacesTheFileALinkNames) {
    TempDir dir;
    const auto real = dir.Write("real.xml", "old contents");
    const auto link = dir.Path() / "link.xml";
    // The link names real.xml; Commit must write the file it names, leave link.xml a symbolic link
    // and add nothing beside either.
    std::filesystem::create_symlink(real, link);
    ReplacementFile file;
    ASSERT_EQ(file.Open(Native(link)), S_OK);
    ASSERT_EQ(Write(file, "new"), S_OK);
    ASSERT_EQ(file.Commit(), S_OK);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"link.xml", "real.xml"}));
}

}  // namespace
