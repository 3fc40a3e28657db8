// The ready listeners through real programs: what StandardErrorListener
// writes to a child's standard error, and what SyslogListener hands to
// syslog(3), read from a /dev/log socket of the child's own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "RecordingListener.h"
#include "services/StandardErrorListener.h"
#include "services/SyslogListener.h"

namespace {

const std::string kProgram = std::string(COREKIT_TEST_PROGRAM_DIR) + "/ready_listeners";

// Without the extra argument the child's listener writes only errors and warnings, and standard
// output stays empty. With "all" it also writes information and traces, including the closing
// information line that names the program's path.
TEST(StandardErrorListener, WritesTheKindAndTheTextOfWhatItWants) {
    const ChildResult errorsAndWarnings = RunChild(kProgram, {"stderr"});
    EXPECT_EQ(errorsAndWarnings.status, 0);
    EXPECT_EQ(errorsAndWarnings.out, "");
    EXPECT_EQ(errorsAndWarnings.err,
              "error: Index out of bounds\n"
              "warning: W\xC3\xB6rld is 42\n"
              "warning: d\xC3\xA9j\xC3\xA0.svg (3,5):positioned\n"
              "warning: ends in a line break\n"
              "warning: second listener\n");

    const ChildResult all = RunChild(kProgram, {"stderr", "all"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err,
              "info: an information\n"
              "error: Index out of bounds\n"
              "warning: W\xC3\xB6rld is 42\n"
              "trace: a trace\n"
              "warning: d\xC3\xA9j\xC3\xA0.svg (3,5):positioned\n"
              "warning: ends in a line break\n"
              "warning: second listener\n"
              "info: Application '" +
                  kProgram + "' finished.\n");
}

TEST(StandardErrorListener, WantsOnlyItsKindsAndLeavesTheListOnRemove) {
    // Installed in this test process: while it is in the list, whether a kind is wanted follows
    // the kinds given at install. Remove reports whether it was still in the list, so the second
    // call returns false.
    const SmartPtr<StandardErrorListener> listener = StandardErrorListener::Install(kWantTraces);
    EXPECT_TRUE(System::IsMessageWanted(System::kMessageTrace));
    EXPECT_FALSE(System::IsMessageWanted(System::kMessageWarning));
    EXPECT_TRUE(listener->Remove());
    EXPECT_FALSE(System::IsMessageWanted(System::kMessageTrace));
    EXPECT_FALSE(listener->Remove());
}

// syslog(3) formats "<PRI>Mmm dd hh:mm:ss IDENT[PID]: TEXT"; the time stamp
// is left out here.
std::vector<std::pair<int, std::string>> Entries(const std::string& out, std::string& pid) {
    // Splits the child's output into lines: a line "pid N" records the child's process id, and
    // every other line becomes its priority and its text after the time stamp. Lines that do not
    // look like syslog entries are kept with priority -1, so a mismatch shows them.
    std::vector<std::pair<int, std::string>> entries;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        // A last line without a newline has end npos; start then jumps to the size so the loop
        // ends.
        start = end == std::string::npos ? out.size() : end + 1;
        if (line.rfind("pid ", 0) == 0) {
            pid = line.substr(4);
            continue;
        }
        // The stamp "Mmm dd hh:mm:ss " is 16 characters after the '>', so the ident starts at
        // close + 17. For "<158>" close is 4 and the text starts at index 21.
        const std::size_t close = line.find('>');
        if (line.empty() || line[0] != '<' || close == std::string::npos ||
            line.size() < close + 17) {
            entries.emplace_back(-1, line);
            continue;
        }
        entries.emplace_back(std::stoi(line.substr(1, close - 1)), line.substr(close + 17));
    }
    return entries;
}

TEST(SyslogListener, HandsEachKindToSyslogAtItsPriority) {
    const ChildResult r = RunChild(kProgram, {"syslog"});
    // Status 77 is how the child reports that it could not get a /dev/log of its own, which skips
    // the test rather than failing it.
    if (r.status == 77)
        GTEST_SKIP() << "no private /dev/log for the child: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    std::string pid;
    const auto entries = Entries(r.out, pid);
    ASSERT_FALSE(pid.empty()) << r.out;
    // Facility local3 (19 * 8) plus the priority: info 6, err 3, warning 4,
    // debug 7; then the default facility user (1 * 8).
    const std::string ident = "corekit-t\xC3\xA9st[" + pid + "]: ";
    // The last entry is logged under the default facility, with the program's name as its ident.
    const std::vector<std::pair<int, std::string>> expected = {
        {158, ident + "an information"},
        {155, ident + "Index out of bounds"},
        {156, ident + "W\xC3\xB6rld is 42"},
        {159, ident + "a trace"},
        {156, ident + "d\xC3\xA9j\xC3\xA0.svg (3,5):positioned"},
        {156, ident + "ends in a line break"},
        {12, "ready_listeners[" + pid + "]: under the program's name"},
    };
    EXPECT_EQ(entries, expected) << r.out;
}

}  // namespace
