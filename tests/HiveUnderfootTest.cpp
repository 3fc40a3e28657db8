// The machine hive changed by someone else while a program has it open:
// deleted, replaced by a file that is not a hive, overwritten in place, or
// made read-only. Writes then fail plainly, reads give the defaults (or
// what is still there), and nothing crashes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ForkedChild.h"
#include "HiveEnvironment.h"
#include "modules/system/RegKey.h"
#include "services/Settings.h"

namespace {

const std::u16string kRender = std::u16string(kSettingsRootPath) + u"Render";

// Reads and writes through the program's interfaces, as "what: result" lines.
std::string Use(RegKey& open) {
    std::string r;
    std::uint32_t n = 0;
    r += "old handle reads: " + std::string(open.GetDword(u"Threads", n) ? std::to_string(n) : "-");
    r += ", old handle writes: " + std::string(open.SetDword(u"Threads", 9) ? "yes" : "no");
    r += ", setting: " + std::to_string(ReadMachineIntSetting(u"Render", u"Threads", 4));
    RegKey fresh(RegKey::LocalMachine(), kRender.c_str(), true);
    r += ", new handle writes: " + std::string(fresh.SetDword(u"Other", 1) ? "yes" : "no");
    r += ", subkeys: " +
         std::to_string(RegKey(RegKey::LocalMachine(), u"SOFTWARE", false).GetSubKeyCount());
    return r;
}

TEST(HiveUnderfoot, AHiveChangedWhileOpenFailsWritesPlainlyAndReadsDefaults) {
    const std::string garbage(4096, 'x');
    const struct {
        const char* name;
        std::function<void(const std::string& hive)> change;
        std::string expected;
        // The size the other party left the file at, which this program must
        // not change; 0 where there was no file left.
        std::uintmax_t leftSize;
    } cases[] = {
        {"deleted", [](const std::string& hive) { std::filesystem::remove(hive); },
         // A new hive starts with the first write.
         "old handle reads: -, old handle writes: no, setting: 4, new handle writes: yes, "
         "subkeys: 1",
         0},
        {"replaced by a file that is not a hive",
         [&](const std::string& hive) {
             std::ofstream(hive + ".new", std::ios::binary) << garbage;
             std::filesystem::rename(hive + ".new", hive);
         },
         "old handle reads: -, old handle writes: no, setting: 4, new handle writes: no, "
         "subkeys: 0",
         garbage.size()},
        {"overwritten in place",
         [&](const std::string& hive) {
             std::ofstream(hive, std::ios::binary | std::ios::trunc) << garbage;
         },
         "old handle reads: -, old handle writes: no, setting: 4, new handle writes: no, "
         "subkeys: 0",
         garbage.size()},
        {"truncated in place",
         [&](const std::string& hive) { std::filesystem::resize_file(hive, 1000); },
         "old handle reads: -, old handle writes: no, setting: 4, new handle writes: no, "
         "subkeys: 0",
         1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HiveEnvironment hives;
        const std::string hive = hives.env.at("COREKIT_MACHINE_HIVE");
        RegKey open(RegKey::LocalMachine(), kRender.c_str(), true);
        ASSERT_TRUE(open.SetDword(u"Threads", 8));
        ASSERT_EQ(ReadMachineIntSetting(u"Render", u"Threads", 4), 8u);
        c.change(hive);
        EXPECT_EQ(Use(open), c.expected);
        if (c.leftSize != 0) {
            EXPECT_EQ(std::filesystem::file_size(hive), c.leftSize);
        }
    }
}

// Made read-only while open: writes fail, reads still see the values. File
// modes do not bind root, so the program runs as an unprivileged user then.
TEST(HiveUnderfoot, AHiveMadeReadOnlyWhileOpenStillReads) {
    HiveEnvironment hives;
    const std::string hive = hives.env.at("COREKIT_MACHINE_HIVE");
    const std::string folder = std::filesystem::path(hive).parent_path().string();
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chmod(hives.dir.Path().c_str(), 0755), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    const ForkedResult r = RunForked([&]() -> std::string {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return "skip: cannot drop root privileges";
        platform::ResetRegistryConnections();
        RegKey open(RegKey::LocalMachine(), kRender.c_str(), true);
        if (!open.SetDword(u"Threads", 8))
            return "the first write failed";
        if (::chmod(hive.c_str(), 0444) != 0 || ::chmod(folder.c_str(), 0555) != 0)
            return "chmod failed";
        if (::access(folder.c_str(), W_OK) == 0)
            return "skip: folder modes are not enforced";
        return Use(open);
    });
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(r.normal) << r.status;
    if (r.report.rfind("skip", 0) == 0)
        GTEST_SKIP() << r.report;
    EXPECT_EQ(r.report,
              "old handle reads: 8, old handle writes: no, setting: 8, new handle writes: no, "
              "subkeys: 1");
}

}  // namespace
