// Hostile documents, loaded by xmldoc as any SVG file is: each ends in one
// clear error (or loads without reading anything it must not), and the
// program's peak memory stays within a generous bound. xmldoc runs as a
// process of its own (started by peak_memory), so that its peak comes from
// the kernel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HiveEnvironment.h"

namespace {

const std::string kXmlDoc = std::string(COREKIT_XMLDOC);
const std::string kPeakMemory = std::string(COREKIT_TEST_PROGRAM_DIR) + "/peak_memory";
const std::string kOpen = "<svg xmlns='http://www.w3.org/2000/svg'>";
const std::string kClose = "</svg>";

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Entity n holds ten references to entity n - 1; the text refers to the last.
std::string Laughs() {
    std::string doc = "<!DOCTYPE svg [<!ENTITY l0 'ha'>";
    for (int i = 1; i <= 10; ++i) {
        doc += "<!ENTITY l" + std::to_string(i) + " '" +
               Repeat("&l" + std::to_string(i - 1) + ";", 10) + "'>";
    }
    return doc + "]>" + kOpen + "<text>&l10;</text>" + kClose;
}

std::string Quadratic() {
    return "<!DOCTYPE svg [<!ENTITY big '" + std::string(50'000, 'x') + "'>]>" + kOpen + "<text>" +
           Repeat("&big;", 5000) + "</text>" + kClose;
}

std::string ManyAttributes(const std::string& name, std::size_t count) {
    std::string tag = "<rect";
    for (std::size_t i = 0; i < count; ++i)
        tag += " " + name + std::to_string(i) + "='urn:x:" + std::to_string(i) + "'";
    return tag + "/>";
}

// One sibling per declaration, each binding a prefix of its own.
std::string DeclarationsOnSiblings(std::size_t count) {
    std::string doc = kOpen;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        doc += "<rect xmlns:p" + n + "='urn:x:" + n + "' p" + n + ":a='v'/>";
    }
    return doc + kClose;
}

// What one run of xmldoc gave and cost.
struct XmlDocRun {
    int status = -1;
    std::string out;
    std::string err;
    long peakMib = 0;
    long milliseconds = 0;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

XmlDocRun XmlDoc(const TempDir& dir, const std::map<std::string, std::string>& env,
                 const std::vector<std::string>& arguments) {
    const std::string report = dir.File("peak");
    std::vector<std::string> command{report, kXmlDoc};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto started = std::chrono::steady_clock::now();
    const ChildResult child = RunChild(kPeakMemory, command, env);
    XmlDocRun run;
    run.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    run.status = child.status;
    run.out = child.out;
    run.err = child.err;
    run.peakMib = std::atol(ReadFile(report).c_str()) / 1024;
    return run;
}

TEST(Attack, HostileDocumentsEndInAClearErrorWithinBoundedMemory) {
    HiveEnvironment hives;
    const TempDir& dir = hives.dir;
    const std::string secret = dir.Write("secret.txt", "TOPSECRET");
    const std::string secretUrl = "file://" + secret;
    // What xmldoc takes for a small document: the base of the bounds below.
    const XmlDocRun base =
        XmlDoc(dir, hives.env, {dir.Write("small.svg", kOpen + "<rect/>" + kClose)});
    ASSERT_EQ(base.status, 0) << base.err;

    const struct {
        const char* name;
        std::function<std::string()> document;
        std::string error;  // the message after "FILE:LINE:COLUMN: error: "; empty: it loads
        long boundMib;      // peak memory above the base
    } cases[] = {
        {"billion laughs", Laughs, "Detected an entity reference loop", 64},
        {"quadratic blowup", Quadratic,
         "Entity expansion limit exceeded: the entities expand to more than 10000000 "
         "characters.",
         512},
        {"external entity",
         [&] {
             return "<!DOCTYPE svg [<!ENTITY ext SYSTEM '" + secretUrl + "'>]>" + kOpen +
                    "<text>&ext;</text>" + kClose;
         },
         "", 64},
        {"external parameter entity",
         [&] {
             return "<!DOCTYPE svg [<!ENTITY % ext SYSTEM '" + secretUrl + "'>%ext;]>" + kOpen +
                    kClose;
         },
         "", 64},
        {"external DTD",
         [&] { return "<!DOCTYPE svg SYSTEM '" + secretUrl + "'>" + kOpen + kClose; }, "", 64},
        {"network DTD",
         [&] { return "<!DOCTYPE svg SYSTEM 'http://127.0.0.1:9/x.dtd'>" + kOpen + kClose; }, "",
         64},
        {"100,000 levels", [] { return kOpen + Repeat("<g>", 100'000); },
         "Element nesting is deeper than 256 levels.", 64},
        {"a 64 MB attribute value",
         [] { return kOpen + "<rect id='" + std::string(64 << 20, 'v') + "'/>" + kClose; },
         "A name, attribute value, comment, processing instruction, CDATA section or declaration "
         "is longer than 10000000 bytes, the reader's limit.",
         256},
        {"100,000 attributes", [] { return kOpen + ManyAttributes("a", 100'000) + kClose; },
         "An element has more than 10000 attributes.", 64},
        {"100,000 namespace declarations on one element",
         [] { return kOpen + ManyAttributes("xmlns:p", 100'000) + kClose; },
         "An element has more than 10000 attributes.", 64},
        {"100,000 namespace declarations on siblings",
         [] { return DeclarationsOnSiblings(100'000); }, "", 1024},
        // A large document, not an attack: the tree costs what it costs,
        // about a kilobyte per element under AddressSanitizer.
        {"1,000,000 siblings", [] { return kOpen + Repeat("<rect/>", 1'000'000) + kClose; }, "",
         3072},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("attack.svg", c.document());
        const XmlDocRun run = XmlDoc(dir, hives.env, {"-o", dir.File("saved.svg"), path});
        if (c.error.empty()) {
            EXPECT_EQ(run.status, 0) << run.err.substr(0, 500);
            EXPECT_EQ(ReadFile(dir.File("saved.svg")).find("TOPSECRET"), std::string::npos);
        } else {
            EXPECT_EQ(run.status, 1);
            const std::string message = path + ":";
            ASSERT_EQ(run.err.rfind(message, 0), 0u) << run.err.substr(0, 500);
            const std::size_t at = run.err.find(": error: ");
            ASSERT_NE(at, std::string::npos) << run.err.substr(0, 500);
            EXPECT_EQ(run.err.substr(at + 9), c.error + "\n");
        }
        EXPECT_LT(run.peakMib - base.peakMib, c.boundMib);
        std::cout << "[ COST     ] " << c.name << ": peak " << run.peakMib << " MiB (base "
                  << base.peakMib << "), " << run.milliseconds << " ms\n";
    }
}

// A compressed document is read inflated: the size cap holds on what it
// inflates to, not on the bytes of the file.
TEST(Attack, AGzipBombStopsAtTheInflatedSizeCap) {
    HiveEnvironment hives;
    const TempDir& dir = hives.dir;
    const XmlDocRun base =
        XmlDoc(dir, hives.env, {dir.Write("small.svg", kOpen + "<rect/>" + kClose)});
    // 512 MiB of blanks before the document element, which the parser
    // skips without building anything, compressed to about half a MiB.
    const std::string plain = dir.File("bomb.svg");
    {
        std::ofstream out(plain, std::ios::binary);
        const std::string blanks(1 << 20, ' ');
        for (int i = 0; i < 512; ++i)
            out << blanks;
        out << kOpen << kClose;
    }
    ASSERT_EQ(std::system(("gzip -n -1 '" + plain + "'").c_str()), 0);
    const std::string bomb = plain + ".gz";
    ASSERT_LT(std::filesystem::file_size(bomb), 4u << 20);
    const XmlDocRun run = XmlDoc(dir, hives.env, {"--noout", bomb});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(run.err.find(": error: ") + 9),
              "The gzip-compressed input inflates to more than 100 times its size.\n")
        << run.err;
    EXPECT_LT(run.peakMib - base.peakMib, 256);
    std::cout << "[ COST     ] gzip bomb: peak " << run.peakMib << " MiB (base " << base.peakMib
              << "), " << run.milliseconds << " ms\n";
}

}  // namespace
