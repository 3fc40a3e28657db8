// Loads and saves whose input or output breaks at every byte: a stream that
// fails part-way, a stream that refuses writes past a point, a full disk.
// Each ends in one core error, never in a load or save reported as done,
// and the process goes on working.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "ForkedChild.h"
#include "RecordingListener.h"
#include "TempDir.h"
#include "platform/com/ComObject.h"
#include "platform/com/FileStream.h"
#include "platform/com/MemoryStream.h"
#include "services/ECoreException.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlText.h"

namespace faults {

XmlNamespace& Ns() {
    static XmlNamespace ns(u"ft", u"urn:corekit:test:faults");
    return ns;
}

class Part : public XmlObject {
    COREKIT_XML_CLASS(Part, XmlObject)
public:
    TXmlNonInheritableAttribute<std::int32_t> n;
    TXmlNonInheritableAttribute<WideString> name;
    XmlObjectList<XmlObject> content;
};

class Sheet : public XmlObject {
    COREKIT_XML_CLASS(Sheet, XmlObject)
public:
    TXmlNonInheritableAttribute<WideString> title;
    XmlObjectList<XmlObject> content;
};

}  // namespace faults

COREKIT_DESCRIBE_XML_ELEMENT(faults::Part, faults::Ns(), u"part") {
    c.Attribute(&Part::n, u"n");
    c.Attribute(&Part::name, u"name");
    c.Children(&Part::content, faults::Ns(), {u"part"});
    c.TextChildren(&Part::content, faults::Ns());
}

COREKIT_DESCRIBE_XML_ELEMENT(faults::Sheet, faults::Ns(), u"sheet") {
    c.Attribute(&Sheet::title, u"title");
    c.Children(&Sheet::content, faults::Ns(), {u"part"});
    c.TextChildren(&Sheet::content, faults::Ns());
}

namespace {

using faults::Part;
using faults::Sheet;
using platform::com::ComPtr;
using platform::com::HResult;
using platform::com::IStream;

namespace com = platform::com;

// A few hundred bytes with most of what a reader meets: a declaration, a
// document type with an entity, comments, attributes, nested elements,
// character references, a CDATA section and a processing instruction.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE sheet [<!ENTITY who 'the w\xC3\xB6rld'>]>\n"
    "<!-- a sheet of parts -->\n"
    "<sheet xmlns=\"urn:corekit:test:faults\" title=\"Parts &amp; &who;\">\n"
    "  <part n=\"1\" name=\"first\">one &#x263A; two</part>\n"
    "  <part n=\"2\" name=\"second\"><part n=\"21\">inner</part><![CDATA[<raw> & ]]></part>\n"
    "  <?note keep this?>\n"
    "  <part n=\"3\" name='third'>hello, &who;</part>\n"
    "</sheet>\n";

std::string Describe(const XmlObjectList<XmlObject>& list) {
    std::string out;
    for (const auto& child : list) {
        if (!out.empty())
            out += " ";
        if (auto* text = dynamic_cast<XmlText*>(child.Get())) {
            out += "'" + Utf8(text->text.GetText()) + "'";
        } else if (auto* part = dynamic_cast<Part*>(child.Get())) {
            out += std::to_string(part->n.GetValue()) + "[" + Describe(part->content) + "]";
        }
    }
    return out;
}

std::string Describe(const Sheet& sheet) {
    return Utf8(sheet.title.GetValue()) + ": " + Describe(sheet.content);
}

// The text of the core error that `call` raises; "no error" when it raises
// none.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ECoreException& error) {
        return Utf8(error.GetMessageText());
    }
    return "no error";
}

// Hands out the first `limit` bytes of `bytes` in reads of at most `piece`
// bytes, then fails every read.
class FailingReadStream final : public com::ComObject<IStream> {
public:
    FailingReadStream(std::string bytes, std::size_t limit, std::size_t piece)
        : bytes_(std::move(bytes)), limit_(limit), piece_(piece) {}
    HResult read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
        if (read)
            *read = 0;
        if (at_ >= limit_)
            return com::E_FAIL;
        const std::size_t n = std::min({std::size_t{size}, piece_, limit_ - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        if (read)
            *read = static_cast<std::uint32_t>(n);
        return com::S_OK;
    }
    HResult write(const void*, std::uint32_t, std::uint32_t*) override { return com::E_NOTIMPL; }
    HResult seek(std::int64_t, com::SeekOrigin, std::uint64_t*) override { return com::E_NOTIMPL; }
    HResult getSize(std::uint64_t* size) override {
        *size = bytes_.size();
        return com::S_OK;
    }
    HResult setSize(std::uint64_t) override { return com::E_NOTIMPL; }
    HResult commit() override { return com::S_OK; }

private:
    std::string bytes_;
    std::size_t limit_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

TEST(FaultInjection, AStreamThatFailsAfterAnyByteEndsTheLoadInOnePositionedError) {
    SmartPtr<Sheet> whole(new Sheet);
    const ComPtr<IStream> complete = com::MemoryStream::Create(kDocument);
    whole->LoadFromStream(complete.Get(), nullptr, 0);
    const std::string expected = Describe(*whole);
    ASSERT_NE(expected.find("21['inner']"), std::string::npos) << expected;

    const std::string prefix = "#stream (";
    const std::string reason = "):Reading the input stream failed: ";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
        for (std::size_t limit = 0; limit <= kDocument.size(); ++limit) {
            SCOPED_TRACE("failing after " + std::to_string(limit) + " bytes read in pieces of " +
                         std::to_string(piece));
            ScopedListener listener(new RecordingListener);
            SmartPtr<Sheet> sheet(new Sheet);
            const ComPtr<IStream> stream(new FailingReadStream(kDocument, limit, piece));
            const std::string error =
                ErrorOf([&] { sheet->LoadFromStream(stream.Get(), nullptr, 0); });
            // "#stream (line,column):Reading ...": the position is where
            // the input broke off, never past the document's last line.
            ASSERT_EQ(error.rfind(prefix, 0), 0u) << error;
            const std::size_t end = error.find(reason);
            ASSERT_NE(end, std::string::npos) << error;
            int line = 0, column = 0;
            ASSERT_EQ(std::sscanf(error.c_str() + prefix.size(), "%d,%d", &line, &column), 2)
                << error;
            EXPECT_LE(line, 10);
            EXPECT_GT(error.size(), end + reason.size()) << error;
            std::size_t errors = 0;
            for (const auto& message : listener->messages)
                errors += message.kind == 1 &&
                          Utf8(message.text).find("Reading the input") != std::string::npos;
            EXPECT_LE(errors, 1u);

            // The process goes on: the same object and a new one load.
            const ComPtr<IStream> again = com::MemoryStream::Create(kDocument);
            SmartPtr<Sheet> next(new Sheet);
            next->LoadFromStream(again.Get(), nullptr, 0);
            EXPECT_EQ(Describe(*next), expected);
        }
    }
}

// How a stream refuses the write that would take it past its limit.
enum class Refusal {
    kErrorAfterWhatFits,  // stores what fits, then fails (a disk that fills up)
    kShortWrite,          // stores what fits and answers S_OK with a short count
    kNothing,             // stores nothing of that write and fails
};

// Keeps the first `limit` bytes written to it and refuses the rest.
class LimitedWriteStream final : public com::ComObject<IStream> {
public:
    LimitedWriteStream(std::size_t limit, Refusal refusal) : limit_(limit), refusal_(refusal) {}
    HResult read(void*, std::uint32_t, std::uint32_t* read) override {
        if (read)
            *read = 0;
        return com::S_OK;
    }
    HResult write(const void* data, std::uint32_t size, std::uint32_t* written) override {
        const std::size_t room = limit_ - stored.size();
        std::size_t n = std::min<std::size_t>(size, room);
        if (n < size && refusal_ == Refusal::kNothing)
            n = 0;
        stored.append(static_cast<const char*>(data), n);
        if (written)
            *written = static_cast<std::uint32_t>(n);
        if (n == size || refusal_ == Refusal::kShortWrite)
            return com::S_OK;
        return refusal_ == Refusal::kNothing ? com::E_FAIL : com::E_DISK_FULL;
    }
    HResult seek(std::int64_t, com::SeekOrigin, std::uint64_t*) override { return com::S_OK; }
    HResult getSize(std::uint64_t* size) override {
        *size = stored.size();
        return com::S_OK;
    }
    HResult setSize(std::uint64_t) override { return com::S_OK; }
    HResult commit() override { return com::S_OK; }

    std::string stored;

private:
    std::size_t limit_;
    Refusal refusal_;
};

// A loaded sheet, with `padding` more characters of text in its first part.
SmartPtr<Sheet> LoadedSheet(std::size_t padding) {
    SmartPtr<Sheet> sheet(new Sheet);
    const ComPtr<IStream> stream = com::MemoryStream::Create(kDocument);
    sheet->LoadFromStream(stream.Get(), nullptr, 0);
    if (padding > 0) {
        SmartPtr<XmlText> text(new XmlText);
        text->text = std::u16string(padding, u'p');
        static_cast<Part*>(sheet->content[1].Get())
            ->content.Append(SmartPtr<XmlObject>(text.Get()));
        sheet->SetParent(nullptr);
    }
    return sheet;
}

std::string SavedBytes(Sheet& sheet, const char16_t* encoding) {
    const auto stream = com::MemoryStream::Create();
    sheet.SaveToStream(stream.Get(), encoding, 1);
    return stream->Contents();
}

TEST(FaultInjection, AStreamThatRefusesWritesAfterAnyByteFailsTheSave) {
    const struct {
        const char* name;
        std::size_t padding;
        const char16_t* encoding;
        // The limits tried; none: every one short of the whole document.
        std::vector<std::size_t> limits;
    } documents[] = {
        {"a small document", 0, u"UTF-8", {}},
        {"a small document in UTF-16", 0, u"UTF-16", {}},
        // Written in several blocks: limits in the first block, around its
        // end and in the last block.
        {"a document of several blocks",
         200'000,
         u"UTF-8",
         {0, 1, 500, 32 * 1024 - 1, 32 * 1024, 32 * 1024 + 1, 65'535, 65'536, 150'000, 200'100}},
    };
    for (const auto& d : documents) {
        SmartPtr<Sheet> sheet = LoadedSheet(d.padding);
        const std::string full = SavedBytes(*sheet, d.encoding);
        ASSERT_GT(full.size(), 300u);
        std::vector<std::size_t> limits = d.limits;
        for (std::size_t limit = 0; d.limits.empty() && limit < full.size(); ++limit)
            limits.push_back(limit);
        for (const Refusal refusal :
             {Refusal::kErrorAfterWhatFits, Refusal::kShortWrite, Refusal::kNothing}) {
            for (const std::size_t limit : limits) {
                SCOPED_TRACE(std::string(d.name) + ", refusing after " + std::to_string(limit) +
                             " bytes, way " + std::to_string(static_cast<int>(refusal)));
                ASSERT_LT(limit, full.size());
                const ComPtr<LimitedWriteStream> stream(new LimitedWriteStream(limit, refusal));
                const std::string error =
                    ErrorOf([&] { sheet->SaveToStream(stream.Get(), d.encoding, 1); });
                EXPECT_NE(error, "no error");
                EXPECT_FALSE(error.empty());
                // What went out is the start of the document, nothing else.
                EXPECT_EQ(stream->stored, full.substr(0, stream->stored.size()));
            }
        }
        // The tree is still whole and saves as before.
        EXPECT_EQ(SavedBytes(*sheet, d.encoding), full) << d.name;
    }
}

// Every file in `folder` with its contents.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

TEST(FaultInjection, AFullDiskFailsTheSave) {
    SmartPtr<Sheet> sheet = LoadedSheet(200'000);
    // A stream on a device that is always full.
    ComPtr<IStream> full;
    ASSERT_EQ(
        com::FileStream::Open(u"/dev/full", com::FileAccess::kWrite,
                              com::FileDisposition::kOpenExisting, com::FileShare::kDenyNone, full),
        com::S_OK);
    EXPECT_EQ(ErrorOf([&] { sheet->SaveToStream(full.Get(), nullptr, 0); }),
              Utf8(com::DescribeResult(com::E_DISK_FULL)));
    // The device as a file to save to: written where it is, and failing.
    EXPECT_EQ(ErrorOf([&] { sheet->SaveToFile(u"/dev/full", nullptr, 0); }),
              Utf8(com::DescribeResult(com::E_DISK_FULL)));
}

// A regular file on a disk that fills up part-way through the save: the
// old file stays as it was and nothing else is left beside it.
TEST(FaultInjection, ASaveThatRunsOutOfSpaceLeavesTheOldFile) {
    SmartPtr<Sheet> sheet = LoadedSheet(200'000);
    const struct {
        const char* name;
        // Limits the child's room to write; "skip: why" when it cannot.
        std::function<std::string(const std::string& folder)> limit;
        std::string error;
    } cases[] = {
        {"the file-size limit",
         [](const std::string&) -> std::string {
             std::signal(SIGXFSZ, SIG_IGN);
             const struct rlimit limit = {64 * 1024, 64 * 1024};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : "setrlimit failed";
         },
         "File too large."},
        {"a full file system",
         [](const std::string& folder) -> std::string {
             // A small file system of the child's own, seen by no other
             // process, gone when the child ends.
             if (unshare(CLONE_NEWNS) != 0 ||
                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return std::string("skip: cannot mount a file system: ") + std::strerror(errno);
             return "";
         },
         Utf8(com::DescribeResult(com::E_DISK_FULL))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.File("disk");
        std::filesystem::create_directory(folder);
        const std::string target = folder + "/sheet.xml";
        const std::u16string target16(target.begin(), target.end());
        const ForkedResult r = RunForked([&]() -> std::string {
            const std::string limited = c.limit(folder);
            if (!limited.empty())
                return limited;
            std::ofstream(target, std::ios::binary) << "old contents";
            std::string report =
                "error: " + ErrorOf([&] { sheet->SaveToFile(target16.c_str(), nullptr, 0); });
            // What the child sees of its disk.
            for (const auto& [name, contents] : FilesIn(folder))
                report += "\n" + name + ": " + contents.substr(0, 20);
            return report;
        });
        ASSERT_TRUE(r.normal) << r.status;
        if (r.report.rfind("skip", 0) == 0) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << r.report << std::endl;
            continue;
        }
        EXPECT_EQ(r.report, "error: " + c.error + "\nsheet.xml: old contents");
    }
}

// A load that runs out of address space part-way ends in a core error
// saying so (or System::OutOfMemoryException), frees what it had built and
// leaves the process able to load again. The program skips itself under a
// sanitizer, which cannot run with a limited address space.
TEST(FaultInjection, ALoadThatRunsOutOfMemoryFailsCleanlyAndLeaksNothing) {
    TempDir dir;
    const ChildResult r = RunChild(
        std::string(COREKIT_TEST_PROGRAM_DIR) + "/low_memory_load", {},
        {{"COREKIT_MACHINE_HIVE", dir.File("m.hive")}, {"COREKIT_USER_HIVE", dir.File("u.hive")}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    if (r.out.rfind("skip", 0) == 0)
        GTEST_SKIP() << r.out;
    std::istringstream lines(r.out);
    std::string line;
    int attempts = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("attempt", 0) != 0)
            continue;
        ++attempts;
        const bool coreError = line.find(": core error: #stream (") != std::string::npos &&
                               line.find("):Out of memory. heap ") != std::string::npos;
        EXPECT_TRUE(coreError || line.find(": out of memory heap ") != std::string::npos) << line;
        // What stays allocated after a failed load: nothing of the document.
        const long kib = std::atol(line.c_str() + line.rfind("heap ") + 5);
        EXPECT_LT(kib, 64) << line;
    }
    EXPECT_EQ(attempts, 3) << r.out;
    EXPECT_NE(r.out.find("\nsmall load: loaded 1000\n"), std::string::npos) << r.out;
}

}  // namespace
