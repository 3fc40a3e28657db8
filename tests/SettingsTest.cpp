/*
 * Tests for reading settings from two registry hives, one per user and one per machine, which
 * HiveEnvironment sets up in a temporary directory and names in the child environment. Most tests
 * write values through RegKey and then run print_settings, which prints a one-line summary of
 * trace, validation, maximum size and idle timeout. The tests compare that summary against the
 * expected values. A value in the user hive beats the same value in the machine hive. A value of
 * the wrong type, or text that is not a boolean, counts as absent and falls through to the machine
 * hive or the default. ResetRegistryConnections is called after writes and before each read.
 */
#include "services/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ChildProcess.h"
#include "HiveEnvironment.h"
#include "TempDir.h"
#include "modules/system/RegKey.h"
#include "platform/RegistryHive.h"

namespace {

// The child program that prints the settings it read at start-up, built into the test program
// directory.
const std::string kPrintSettings = std::string(COREKIT_TEST_PROGRAM_DIR) + "/print_settings";
// The summary when neither hive holds any of these values: all three trace flags off, validation
// on, no size limit, idle timeout 10.
const std::string kDefaults = "trace=0/0/0 validation=1 maxsize=0 idle=10\n";

class Settings : public testing::Test {
protected:
    // Writes a string value into the section below kSettingsRootPath in the given hive. The
    // ASSERT_TRUE only returns from this helper on failure; the test still records the failure and
    // goes on.
    static void SetString(const RegKey::Handle& hive, const char16_t* section, const char16_t* name,
                          const char16_t* text) {
        RegKey key(hive, (std::u16string(kSettingsRootPath) + section).c_str(), true);
        ASSERT_TRUE(key.SetString(name, System::String(text)));
    }
    // Same as SetString, but writes a DWORD value.
    static void SetDword(const RegKey::Handle& hive, const char16_t* section, const char16_t* name,
                         std::uint32_t value) {
        RegKey key(hive, (std::u16string(kSettingsRootPath) + section).c_str(), true);
        ASSERT_TRUE(key.SetDword(name, value));
    }

    // Runs print_settings with the hives' environment and returns its standard output. A non-zero
    // exit is recorded as a failure, but the output is still returned for comparison.
    std::string Started() {
        platform::ResetRegistryConnections();
        const ChildResult r = RunChild(kPrintSettings, {}, env);
        EXPECT_EQ(r.status, 0);
        return r.out;
    }

    // Owns the temporary directory and the environment. dir and env below are references into it,
    // bound in declaration order after it is built.
    HiveEnvironment hives;
    const TempDir& dir = hives.dir;
    std::map<std::string, std::string>& env = hives.env;
};

TEST_F(Settings, DefaultsWithoutAnyHive) {
    EXPECT_EQ(Started(), kDefaults);
}

// Validation is "fAlSe" in the user hive and "True" in the machine hive, so it reads 0, which also
// shows case is ignored. Idle timeout is 5 over 30. Maximum size comes only from the machine hive,
// so it is 1000. The single "TRUE" for trace diagnostics turns all three trace fields on.
TEST_F(Settings, UserHiveWinsOverMachineHive) {
    SetString(RegKey::CurrentUser(), u"LXml", u"Enable Validation", u"fAlSe");
    SetString(RegKey::LocalMachine(), u"LXml", u"Enable Validation", u"True");
    SetDword(RegKey::LocalMachine(), u"Core", u"Idle timeout", 30);
    SetDword(RegKey::CurrentUser(), u"Core", u"Idle timeout", 5);
    SetDword(RegKey::LocalMachine(), u"LXml", u"Max Document Size", 1000);
    SetString(RegKey::LocalMachine(), u"Core", u"Log Trace Diagnostics", u"TRUE");
    EXPECT_EQ(Started(), "trace=1/1/1 validation=0 maxsize=1000 idle=5\n");
}

// Each value here has the wrong type or unusable text, so the first start must show the defaults.
TEST_F(Settings, MalformedValuesCountAsAbsent) {
    SetDword(RegKey::CurrentUser(), u"LXml", u"Enable Validation", 0);            // wrong type
    SetString(RegKey::CurrentUser(), u"Core", u"Log Trace Diagnostics", u"yes");  // not a boolean
    SetString(RegKey::CurrentUser(), u"Core", u"Idle timeout", u"20");            // wrong type
    SetString(RegKey::CurrentUser(), u"LXml", u"Max Document Size", u"5");
    EXPECT_EQ(Started(), kDefaults);
    // An absent user value falls through to the machine hive.
    SetDword(RegKey::LocalMachine(), u"Core", u"Idle timeout", 42);
    // Idle timeout now comes from the machine hive, because the user hive's string "20" is
    // ignored.
    EXPECT_EQ(Started(), "trace=0/0/0 validation=1 maxsize=0 idle=42\n");
}

// Reads in this process rather than in a child. The plain readers prefer the user hive, so flag
// reads true. The Machine readers look only at the machine hive, so flag reads false. A missing
// value (9) or a missing section (3) returns the given default.
TEST_F(Settings, ReadFunctions) {
    SetString(RegKey::LocalMachine(), u"S", u"flag", u"false");
    SetString(RegKey::CurrentUser(), u"S", u"flag", u"true");
    SetDword(RegKey::LocalMachine(), u"S", u"n", 7);
    platform::ResetRegistryConnections();
    EXPECT_TRUE(ReadBoolSetting(u"S", u"flag", false));
    EXPECT_FALSE(ReadMachineBoolSetting(u"S", u"flag", true));
    EXPECT_EQ(ReadIntSetting(u"S", u"n", 1), 7u);
    EXPECT_EQ(ReadMachineIntSetting(u"S", u"missing", 9), 9u);
    EXPECT_EQ(ReadIntSetting(u"Nothing", u"n", 3), 3u);
}

// readelf -d lists the needed shared libraries of no_references. nm -C prints the library's
// symbols demangled, so the qualified variable names can be found as plain text.
TEST_F(Settings, EveryProgramReadsThemAtStartUp) {
    // A program that calls nothing of the library still loads it, and with
    // it the start-up reads: the linker kept the library as a dependency,
    // and the library holds the settings modules whole.
    const ChildResult dynamic = RunChild(
        "/usr/bin/readelf", {"-d", std::string(COREKIT_TEST_PROGRAM_DIR) + "/no_references"});
    ASSERT_EQ(dynamic.status, 0);
    EXPECT_NE(dynamic.out.find("Shared library: [libcorekit.so.0]"), std::string::npos)
        << dynamic.out;
    const ChildResult symbols = RunChild("/usr/bin/nm", {"-C", COREKIT_LIBRARY});
    ASSERT_EQ(symbols.status, 0);
    for (const char* variable :
         {"ServiceSettings::idleTimeoutSeconds", "LoaderSettings::enableValidation",
          "LoaderSettings::maxDocumentSize", "ParserSettings::traceComponentChoice",
          "ValidatorSettings::measureTime", "System::MessageTable::Rows"}) {
        EXPECT_NE(symbols.out.find(variable), std::string::npos) << variable;
    }
}

// The administrator's road: regwrite fills the machine hive, and every
// program started afterwards reads it, with the user's own settings first.
TEST_F(Settings, WhatRegwriteWritesIsReadAtTheNextStart) {
    // The regwrite input takes section\name = value lines. Here 0x100000 becomes 1048576 and 0x1E
    // becomes 30, which is what the first start then shows.
    const std::string file = dir.Write("settings.txt",
                                       "# site settings\n"
                                       "LXml\\Enable Validation = False\n"
                                       "LXml\\Max Document Size = 0x100000\n"
                                       "Core\\Log Trace Diagnostics = true\n"
                                       "Core\\Idle timeout = 0x1E\n");
    const ChildResult written = RunChild(std::string(COREKIT_TOOL_DIR) + "/regwrite", {file}, env);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(Started(), "trace=1/1/1 validation=0 maxsize=1048576 idle=30\n");
    // A user value written afterwards overrides the machine hive's 30 at the next start.
    SetDword(RegKey::CurrentUser(), u"Core", u"Idle timeout", 5);
    EXPECT_EQ(Started(), "trace=1/1/1 validation=0 maxsize=1048576 idle=5\n");

    // A machine hive the user may read but not write still serves them.
    const std::string machine = env["COREKIT_MACHINE_HIVE"];
    // Mode 0444 makes the machine hive file read-only, and 0555 removes write access to its
    // folder. With the user hive removed, the child has only the read-only machine hive to read.
    const std::string folder = dir.File("machine");
    ASSERT_EQ(::chmod(machine.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    std::filesystem::remove(env["COREKIT_USER_HIVE"]);
    platform::ResetRegistryConnections();
    std::vector<std::string> args;
    std::string program = kPrintSettings;
    // Root is not held back by permission bits, so when the test runs as root the probe is started
    // through setpriv under another user and group.
    if (geteuid() == 0) {  // run as nobody
        program = "/usr/bin/setpriv";
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", kPrintSettings};
    }
    // Right after the run, the folder gets its write bit back so its entries can be removed with
    // the temporary directory.
    const ChildResult r = RunChild(program, args, env);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(r.status, 0) << r.err;
    // With the user hive gone, idle timeout is the machine hive's 30 again.
    EXPECT_EQ(r.out, "trace=1/1/1 validation=0 maxsize=1048576 idle=30\n");
}

// Each child reads the settings once when it starts, so a value written between two runs appears
// in the second.
TEST_F(Settings, ChangesShowAtTheNextStart) {
    EXPECT_EQ(Started(), kDefaults);
    SetDword(RegKey::CurrentUser(), u"Core", u"Idle timeout", 11);
    EXPECT_EQ(Started(), "trace=0/0/0 validation=1 maxsize=0 idle=11\n");
}

}  // namespace
