// regwrite end to end: the real program on real settings files, writing a
// real machine hive in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <thread>

#include "ChildProcess.h"
#include "TempDir.h"
#include "modules/system/RegKey.h"
#include "platform/RegistryHive.h"

namespace {

const std::string kRegwrite = std::string(COREKIT_TOOL_DIR) + "/regwrite";

class Regwrite : public testing::Test {
protected:
    // Both hive variables are set in this process too, so RegKey reads here open the same machine
    // hive the child writes.
    void SetUp() override {
        machineHive = dir.File("etc/machine.hive");
        env = {{"COREKIT_MACHINE_HIVE", machineHive},
               {"COREKIT_USER_HIVE", dir.File("home/user.hive")}};
        setenv("COREKIT_MACHINE_HIVE", machineHive.c_str(), 1);
        setenv("COREKIT_USER_HIVE", dir.File("home/user.hive").c_str(), 1);
        platform::ResetRegistryConnections();
    }
    // Reset before unsetting, so no connection to the temporary hive outlives the folder, which is
    // destroyed after TearDown.
    void TearDown() override {
        platform::ResetRegistryConnections();
        unsetenv("COREKIT_MACHINE_HIVE");
        unsetenv("COREKIT_USER_HIVE");
    }

    // Writes the content to a file in the temporary folder and runs regwrite on it; a new name
    // keeps an earlier file of the same test intact.
    ChildResult RunOn(const std::string& content, const std::string& name = "settings.txt") {
        return Run({dir.Write(name, content)});
    }
    // Runs regwrite, then makes this process look at the hive file afresh.
    ChildResult Run(const std::vector<std::string>& args) {
        ChildResult result = RunChild(kRegwrite, args, env);
        platform::ResetRegistryConnections();
        return result;
    }

    // The value below SOFTWARE\Tamsil\<keyPath> as "s:<text>", "d:<number>",
    // or "" when missing.
    std::string Value(const std::u16string& keyPath, const std::u16string& name) {
        // A key that does not exist leaves the RegKey closed, which gives an empty string just
        // like a missing value.
        const RegKey key(RegKey::LocalMachine(), (u"SOFTWARE\\Tamsil\\" + keyPath).c_str(), false);
        platform::RegistryValue value;
        if (!key.IsOpen() || key.GetHandle().QueryValue(name, value) != 0)
            return "";
        // The stored type decides the prefix: a DWORD reads back as its decimal number, and
        // anything else goes through GetString.
        if (value.type == platform::kRegistryDword) {
            std::uint32_t n = 0;
            key.GetDword(name.c_str(), n);
            return "d:" + std::to_string(n);
        }
        System::String text;
        key.GetString(name.c_str(), text);
        std::string narrow;
        // Non-ASCII characters become '?', so checks can compare with plain strings; a stored
        // "caf" plus U+00E9 reads as "s:caf?".
        for (char16_t c : text.View())
            narrow.push_back(c < 0x80 ? char(c) : '?');
        return "s:" + narrow;
    }

    std::uint32_t SubKeyCount(const std::u16string& keyPath) {
        // Unlike Value, keyPath is taken from the root of the machine hive, so callers include the
        // SOFTWARE prefix themselves.
        return RegKey(RegKey::LocalMachine(), keyPath.c_str(), false).GetSubKeyCount();
    }

    TempDir dir;
    std::string machineHive;
    std::map<std::string, std::string> env;
};

// Blanks around the key path, the '=' and the data are trimmed, and 0x1E becomes the DWORD 30. A
// trailing backslash addresses the key's unnamed value, and Orphan, having no key path, is not
// written.
TEST_F(Regwrite, WorkedExample) {
    const auto r = RunOn(
        "# settings\nRender\\Timeout = 0x1E\nRender\\Mode=fast\n Paths\\Fonts\\=C:\\Fonts "
        "\nOrphan=1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Value(u"Paths\\Fonts", u""), "s:C:\\Fonts");
    EXPECT_EQ(Value(u"Render", u"Mode"), "s:fast");
    EXPECT_EQ(Value(u"Render", u"Timeout"), "d:30");
    EXPECT_EQ(SubKeyCount(u"SOFTWARE\\Tamsil"), 2u);  // Paths and Render; Orphan skipped
}

// Only a lowercase 0x with something after it makes a DWORD: 0X10 and a bare 0x stay strings.
// Leading blanks are skipped (0x 1f gives 31) and reading stops at a non-digit (0x1G7 gives 1).
// Only the low 32 bits are kept: 0x123456789 gives 0x23456789, which is 591751049, and 0x-1 wraps
// to 4294967295.
TEST_F(Regwrite, DataForms) {
    const auto r = RunOn(
        "K\\hex=0x10\nK\\upper=0X10\nK\\bare=0x\nK\\blank=0x 1f\nK\\partial=0x1G7\n"
        "K\\long=0x123456789\nK\\neg=0x-1\nK\\empty=\nK\\blanks=   \nK\\eq=a=b\nK\\=abc\n"
        "K\\hash=a#b\nK\\caf=caf\xE9\nV=1\n");
    EXPECT_EQ(r.status, 0) << r.err;
    struct Case {
        std::u16string name;
        std::string value;
    } cases[] = {{u"hex", "d:16"},         {u"upper", "s:0X10"}, {u"bare", "s:0x"},
                 {u"blank", "d:31"},       {u"partial", "d:1"},  {u"long", "d:591751049"},
                 {u"neg", "d:4294967295"}, {u"empty", "s:"},     {u"blanks", "s:"},
                 {u"eq", "s:a=b"},         {u"", "s:abc"},       {u"hash", "s:a#b"},
                 {u"caf", "s:caf?"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Value(u"K", c.name), c.value) << std::string(c.name.begin(), c.name.end());
    }
}

TEST_F(Regwrite, StringValuesStoreTheirTerminator) {
    ASSERT_EQ(RunOn("K\\v=abc\n").status, 0);
    const RegKey key(RegKey::LocalMachine(), u"SOFTWARE\\Tamsil\\K", false);
    platform::RegistryValueInfo info;
    ASSERT_EQ(key.GetHandle().QueryValueInfo(u"v", info), 0);
    EXPECT_EQ(info.type, platform::kRegistryString);
    // "abc" plus its terminator is four UTF-16 units, eight bytes.
    EXPECT_EQ(info.size, 8u);
}

TEST_F(Regwrite, LaterLinesReplaceEarlierOnesAndKeysAreCaseSensitive) {
    ASSERT_EQ(RunOn("A\\v=1\nA\\v=2\nB\\v=1\nb\\v=2\n").status, 0);
    EXPECT_EQ(Value(u"A", u"v"), "s:2");
    // B\v and b\v are two settings, written in code-unit order (B first);
    // the hive's names ignore case, so b\v lands on the same value.
    EXPECT_EQ(Value(u"b", u"v"), "s:2");
    const RegKey tamsil(RegKey::LocalMachine(), u"SOFTWARE\\Tamsil", false);
    ASSERT_EQ(tamsil.GetSubKeyCount(), 2u);
    // With A at index 0, index 1 is the key created by B\v.
    EXPECT_EQ(std::u16string(tamsil.OpenSubKey(1)->GetName().View()),
              u"B");  // keeps the first case
}

TEST_F(Regwrite, LineEndingsAndMarks) {
    ASSERT_EQ(RunOn("K\\crlf=1\r\nK\\lf=2\n").status, 0);
    EXPECT_EQ(Value(u"K", u"crlf"), "s:1");
    EXPECT_EQ(Value(u"K", u"lf"), "s:2");

    // A UTF-8 byte-order mark is dropped from UTF-8 text; in a file that is
    // not UTF-8 it stays three characters of the first key.
    ASSERT_EQ(RunOn("\xEF\xBB\xBFM\\v=1\n# \xEF\xBB\xBF\n", "bom.txt").status, 0);
    EXPECT_EQ(Value(u"M", u"v"), "s:1");
    ASSERT_EQ(RunOn("\xEF\xBB\xBFN\\v=caf\xE9\n", "bom-latin1.txt").status, 0);
    // The byte after "caf" is not valid UTF-8, so the whole file is single-byte text and the
    // mark's three bytes become three characters of the key name.
    EXPECT_EQ(Value(u"\u00ef\u00bb\u00bfN", u"v"), "s:caf?");

    // UTF-16 text ends at its first zero byte: nothing is written.
    const std::string utf16(
        "\xFF\xFEK\0\\\0v\0=\0"
        "1\0\n\0",
        14);
    // utf16 keeps all 14 bytes because its length is passed explicitly; built from the literal
    // alone it would stop at the first zero.
    const auto r = RunOn(utf16, "utf16.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SubKeyCount(u"SOFTWARE\\Tamsil"), 3u);  // K, M and the marked N
}

// A file that is valid UTF-8 is read as UTF-8; any other keeps one
// character per byte (so a single-byte code page still works).
TEST_F(Regwrite, Utf8FilesAreReadAsUtf8) {
    struct Case {
        std::string file;
        std::u16string keyPath;
        std::u16string name;
        std::u16string text;
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e\\Hello=W\xC3\xB6rld \xF0\x9F\x98\x80\n",
         u"Gr\u00fc\u00dfe", u"Hello", u"W\u00f6rld \U0001F600"},
        {"\xEF\xBB\xBFU\\bom=\xC3\xB6\r\n", u"U", u"bom", u"\u00f6"},
        {"L\\caf=caf\xE9\n", u"L", u"caf", u"caf\u00e9"},
        // One byte that is not UTF-8 makes the whole file single-byte text.
        {"S\\utf8=\xC3\xB6\nS\\latin1=\xF6\n", u"S", u"utf8", u"\u00c3\u00b6"},
        {"S\\utf8=\xC3\xB6\nS\\latin1=\xF6\n", u"S", u"latin1", u"\u00f6"},
        // Overlong forms and encoded surrogates are not UTF-8.
        {"O\\v=\xC0\xAF\n", u"O", u"v", u"\u00c0\u00af"},
        {"D\\v=\xED\xA0\x80\n", u"D", u"v", u"\u00ed\u00a0\u0080"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, and keys from earlier cases stay in the hive, so the two
        // cases that share key S read two different values of it.
        const auto r = RunOn(c.file, "case" + std::to_string(n++) + ".txt");
        ASSERT_EQ(r.status, 0) << r.err;
        const RegKey key(RegKey::LocalMachine(), (u"SOFTWARE\\Tamsil\\" + c.keyPath).c_str(),
                         false);
        System::String text;
        EXPECT_TRUE(key.GetString(c.name.c_str(), text)) << c.file;
        EXPECT_EQ(std::u16string(text.View()), c.text) << c.file;
    }
}

TEST_F(Regwrite, FilesThatWriteNothing) {
    for (const std::string content :
         {"\n", "# only a comment\n\n   \n", "no equals sign\n", "V=1"}) {
        const auto r = RunOn(content);
        EXPECT_EQ(r.status, 0) << content;
        EXPECT_EQ(r.err, "") << content;
    }
    // None of these contents yields a setting to write, so the hive file is never created.
    EXPECT_FALSE(std::filesystem::exists(machineHive));
}

TEST_F(Regwrite, FailuresStopTheRunWithOneErrorLine) {
    struct Case {
        std::string content;
        std::string err;
    } cases[] = {
        {"", "Error: Null pointer exception\n"},
        {"=x\n", "Error: Index out of bounds\n"},
        {"\\V=1\n", "Error: Index out of bounds\n"},
        {"K\\v=0xZZ\n", "Error: \n"},
        {"K\\v=0x+\n", "Error: \n"},
    };
    // Every case expects status 1 and exactly one error line; the two bad hex numbers give an
    // error with empty text.
    for (const auto& c : cases) {
        const auto r = RunOn(c.content);
        EXPECT_EQ(r.status, 1) << c.content;
        EXPECT_EQ(r.err, c.err) << c.content;
    }
}

// The bad line comes last, yet nothing is written and the hive is not created: every line is read
// into the map before the first write.
TEST_F(Regwrite, TheMapIsCompleteBeforeTheFirstWrite) {
    const auto r = RunOn("A\\x=1\nB\\y=2\n=late\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Value(u"A", u"x"), "");
    EXPECT_FALSE(std::filesystem::exists(machineHive));
}

// Writes go in map order (A, B, C), not file order. B's data fails to convert only when it is
// written, so A stays written and C is never reached.
TEST_F(Regwrite, EntriesBeforeAFailingOneStayWritten) {
    const auto r = RunOn("C\\z=3\nA\\x=1\nB\\y=0xZZ\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Value(u"A", u"x"), "s:1");
    EXPECT_EQ(Value(u"C", u"z"), "");
}

TEST_F(Regwrite, CommandLinePaths) {
    const std::string spaced = dir.Write("my settings.txt", "S\\v=spaced\n");
    // The arguments joined with single blanks are the path.
    auto r = Run({dir.File("my"), "settings.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Value(u"S", u"v"), "s:spaced");

    // Quotes are part of the path.
    r = Run({"\"" + spaced + "\""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: Can not open file '\"" + spaced +
                         "\"'; last system error is 'No such file or directory'\n");

    // Without arguments: how to call it, and the status of a failed run.
    r = Run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "usage: regwrite FILE  (writes the settings of FILE, lines \"key path\\value name = "
              "data\", below SOFTWARE\\Tamsil\\ in the machine hive)\n");
    // An empty argument is an empty path.
    r = Run({""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Error: Can not open file ''; last system error is 'No such file or directory'\n");

    // Non-ASCII file names open (arguments are UTF-8).
    const std::string accented = dir.Write("r\xC3\xA9glages.txt", "U\\v=1\n");
    r = Run({accented});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Regwrite, AnUnwritableHiveIsReportedForEveryEntry) {
    // The hive's folder cannot be created below a regular file.
    const std::string blocker = dir.Write("blocker", "");
    // A copy of env with only the machine hive moved, so this run alone cannot write.
    auto blocked = env;
    blocked["COREKIT_MACHINE_HIVE"] = blocker + "/machine.hive";
    const auto r = RunChild(kRegwrite, {dir.Write("s.txt", "A\\x=1\nB\\y=0x2\n")}, blocked);
    EXPECT_EQ(r.status, 1);
    // Both entries are named, so one failed write does not stop the run.
    EXPECT_NE(r.err.find("Error: Can't write the setting 'A\\x': "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error: Can't write the setting 'B\\y': "), std::string::npos) << r.err;
}

TEST_F(Regwrite, BadFilesNeitherCrashNorHang) {
    // A fixed seed gives the same 64 KiB of random bytes on every run.
    std::mt19937 random(42);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    std::string deep;
    // 300 nested keys named k; the last check rebuilds the same key path by dropping the trailing
    // backslash.
    for (int i = 0; i < 300; ++i)
        deep += "k\\";
    const std::string longData(1 << 20, 'x');
    const std::string longKey(100000, 'k');
    struct Case {
        std::string name;
        std::string content;
        int status;       // -2: 0 or 1, the content decides
        std::string err;  // start of standard error
    } cases[] = {
        {"garbage", garbage, -2, ""},
        {"ff", "\xFF", 0, ""},  // no '=': ignored
        {"ffsetting", "K\\\xFF=\xFF\n", 0, ""},
        {"longline", "K\\v=" + longData + "\n", 0, ""},
        // The hive refuses a key name that long: reported, the run goes on.
        {"longkey", longKey + "\\v=1\nK\\after=1\n", 1,
         "Error: Can't write the setting '" + longKey + "\\v': "},
        {"deep", deep + "v=1\n", 0, ""},
    };
    for (const auto& c : cases) {
        const auto r = RunOn(c.content, c.name);
        if (c.status == -2) {
            EXPECT_TRUE(r.status == 0 || r.status == 1) << c.name;
        } else {
            EXPECT_EQ(r.status, c.status) << c.name;
            EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.name;
            // One error line for a case with an expected error, none otherwise.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.err.empty() ? 0 : 1)
                << c.name;
        }
    }
    // The lone 0xFF byte makes that file single-byte text, so the value name is U+00FF, which
    // Value shows as '?'.
    EXPECT_EQ(Value(u"K", u"\u00ff"), "s:?");
    EXPECT_EQ(Value(u"K", u"v"), "s:" + longData);
    EXPECT_EQ(Value(u"K", u"after"), "s:1");
    EXPECT_EQ(Value(std::u16string(deep.begin(), deep.end() - 1), u"v"), "s:1");
}

// A folder named as the settings file cannot be opened as one.
TEST_F(Regwrite, AFolderIsNotASettingsFile) {
    const auto r = Run({dir.Path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: Can not open file '" + dir.Path().string() +
                         "'; last system error is 'Is a directory'\n");
}

TEST_F(Regwrite, FiftyMegabyteFile) {
    std::string big;
    // 50 MiB of the same line: the last one wins, with the blanks around its '=' trimmed.
    big.reserve(50u << 20);
    const std::string line = "Big\\value = some data of a setting line\n";
    while (big.size() < (50u << 20))
        big += line;
    const auto r = RunOn(big, "big.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Value(u"Big", u"value"), "s:some data of a setting line");
}

// The settings of a generated file, sorted in map order (code units):
// strings, and every third one a DWORD.
std::vector<std::pair<std::string, std::string>> Generate(int lines, const std::string& prefix) {
    std::vector<std::pair<std::string, std::string>> settings;
    for (int i = 0; i < lines; ++i) {
        // Every third setting is "0x" followed by i in decimal, which is then read as hex: i = 14
        // gives 0x14, the DWORD 20. The others get between 0 and 49 'x's, so their lengths vary.
        std::string data = i % 3 == 2 ? "0x" + std::to_string(i)
                                      : "value-" + std::to_string(i) + std::string(i % 50, 'x');
        // Twenty key paths shared by many value names, with i in the name so no two settings
        // collide.
        settings.emplace_back(prefix + "Path" + std::to_string(i % 20) + "\\v" + std::to_string(i),
                              std::move(data));
    }
    // Sorted so the vector follows the order regwrite writes in, which the killed-run test depends
    // on.
    std::sort(settings.begin(), settings.end());
    return settings;
}

std::string FileOf(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::string text;
    for (const auto& [key, data] : settings)
        text += key + "=" + data + "\n";
    return text;
}

// What Value() reads back for a generated setting's data.
std::string Expected(const std::string& data) {
    // Reads the data as regwrite does for these settings: the digits after 0x are parsed as hex.
    if (data.rfind("0x", 0) == 0)
        return "d:" + std::to_string(std::stoul(data.substr(2), nullptr, 16));
    return "s:" + data;
}

std::string IntegrityCheck(const std::string& hive) {
    // SQLite's integrity_check prints "ok" for a sound database file; this needs sqlite3 at that
    // path.
    return RunChild("/usr/bin/sqlite3", {hive, "PRAGMA integrity_check;"}).out;
}

TEST_F(Regwrite, AKilledRunLeavesAPrefixOfItsWrites) {
    const auto settings = Generate(3000, "");
    const std::string file = dir.Write("many.txt", FileOf(settings));
    // Kill moments spread over one whole run.
    const auto started = std::chrono::steady_clock::now();
    // The first run goes to its end, showing the file works, and its duration bounds the random
    // sleep below.
    ASSERT_EQ(Run({file}).status, 0);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count();
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        // Each round starts without a hive, so whatever exists after the kill was written by that
        // round alone.
        std::filesystem::remove(machineHive);
        {
            ChildProcess child(kRegwrite, {file}, env);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (runTime + 1)));
            child.Kill();
            child.Wait();
        }
        // The child wrote the hive without this process knowing; resetting makes the reads below
        // open it afresh.
        platform::ResetRegistryConnections();
        if (std::filesystem::exists(machineHive)) {
            ASSERT_EQ(IntegrityCheck(machineHive), "ok\n") << "round " << round;
        }
        // Every setting present up to some point, none after, each whole.
        bool missingSeen = false;
        for (const auto& [key, data] : settings) {
            const auto slash = key.find('\\');
            // Each generated key splits at its single backslash into key path and value name.
            const std::string got = Value(std::u16string(key.begin(), key.begin() + slash),
                                          std::u16string(key.begin() + slash + 1, key.end()));
            if (got.empty()) {
                missingSeen = true;
            } else {
                ASSERT_FALSE(missingSeen) << "round " << round << ": " << key << " after a gap";
                ASSERT_EQ(got, Expected(data)) << key;
            }
        }
    }
}

// A hive that cannot grow past a limit (the process's file-size limit
// stands in for a full disk) fails part-way through a run: every setting is
// then either in the hive or named by an error line, never silently lost.
TEST_F(Regwrite, NoSettingIsLostSilentlyWhenTheHiveStopsGrowing) {
    const auto settings = Generate(3000, "");
    const std::string file = dir.Write("many.txt", FileOf(settings));
    // sh runs the one-line script with regwrite as $0 and the file as $1. Ignoring SIGXFSZ makes
    // writes past the size limit fail with an error instead of killing the process, so regwrite
    // can report them.
    const auto r = RunChild(
        "/bin/sh", {"-c", "ulimit -f 256; trap '' XFSZ; exec \"$0\" \"$1\"", kRegwrite, file}, env);
    platform::ResetRegistryConnections();
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(IntegrityCheck(machineHive), "ok\n");
    std::size_t present = 0;
    for (const auto& [key, data] : settings) {
        const auto slash = key.find('\\');
        const std::string got = Value(std::u16string(key.begin(), key.begin() + slash),
                                      std::u16string(key.begin() + slash + 1, key.end()));
        if (got.empty()) {
            EXPECT_NE(r.err.find("Error: Can't write the setting '" + key + "'"), std::string::npos)
                << key;
        } else {
            EXPECT_EQ(got, Expected(data)) << key;
            ++present;
        }
    }
    // The limit must take effect part-way through the run: some settings written and some not.
    EXPECT_GT(present, 0u);
    EXPECT_LT(present, settings.size());
}

TEST_F(Regwrite, ConcurrentRunsAllLand) {
    // Two runs on different files, and four runs writing the same key.
    std::vector<std::vector<std::pair<std::string, std::string>>> sets;
    for (int i = 0; i < 2; ++i)
        sets.push_back(Generate(500, "Run" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) {
        auto same = Generate(200, "Same");
        // Appending _i to the value name gives each of the four runs its own values inside the
        // same twenty keys.
        for (auto& [key, data] : same)
            key += "_" + std::to_string(i);
        sets.push_back(same);
    }
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        children.push_back(std::make_unique<ChildProcess>(
            kRegwrite,
            std::vector<std::string>{dir.Write("set" + std::to_string(i), FileOf(sets[i]))}, env));
    }
    // All six runs write the one hive at the same time; each must succeed and every value of every
    // set must be there afterwards.
    for (auto& child : children)
        EXPECT_EQ(child->Wait().status, 0);
    platform::ResetRegistryConnections();
    EXPECT_EQ(IntegrityCheck(machineHive), "ok\n");
    for (const auto& set : sets) {
        for (const auto& [key, data] : set) {
            const auto slash = key.find('\\');
            ASSERT_EQ(Value(std::u16string(key.begin(), key.begin() + slash),
                            std::u16string(key.begin() + slash + 1, key.end())),
                      Expected(data))
                << key;
        }
    }
}

}  // namespace

namespace {

TEST_F(Regwrite, RegdumpShowsWhatWasWritten) {
    ASSERT_EQ(
        RunOn("# settings\nRender\\Timeout = 0x1E\nRender\\Mode=fast\n Paths\\Fonts\\=C:\\Fonts \n"
              "Render\\Quote=say \"hi\"\n")
            .status,
        0);
    // With no arguments the dump tool lists the machine hive's keys and values. Key paths are
    // sorted, the unnamed value is shown as @, and backslashes and quotes in strings are escaped.
    const ChildResult dump = RunChild(COREKIT_REGDUMP, {}, env);
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out,
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tamsil]\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tamsil\\Paths]\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tamsil\\Paths\\Fonts]\n"
              "@ = string:\"C:\\\\Fonts\"\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tamsil\\Render]\n"
              "\"Mode\" = string:\"fast\"\n"
              "\"Quote\" = string:\"say \\\"hi\\\"\"\n"
              "\"Timeout\" = dword:0x0000001e\n");
    const ChildResult one =
        RunChild(COREKIT_REGDUMP, {"--machine", "SOFTWARE\\Tamsil\\Paths\\Fonts"}, env);
    EXPECT_EQ(one.out,
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tamsil\\Paths\\Fonts]\n@ = string:\"C:\\\\Fonts\"\n");
    // The user hive was never written, so its root key is reported missing.
    const ChildResult missing = RunChild(COREKIT_REGDUMP, {"--user"}, env);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("HKEY_CURRENT_USER\\SOFTWARE\\Tamsil not found"), std::string::npos);

    auto corrupt = env;
    // 4096 bytes of 'x' are not a database the hive code accepts.
    corrupt["COREKIT_MACHINE_HIVE"] = dir.Write("corrupt.hive", std::string(4096, 'x'));
    const ChildResult damaged = RunChild(COREKIT_REGDUMP, {}, corrupt);
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find(": The configuration registry database is corrupt."),
              std::string::npos)
        << damaged.err;
}

}  // namespace
