// The parser component factories, each scenario in a fresh process with a
// settings hive that turns the traces on (or leaves them off).
#include <gtest/gtest.h>

#include <filesystem>

#include "ChildProcess.h"
#include "TempDir.h"
#include "modules/system/RegKey.h"
#include "platform/RegistryHive.h"

namespace {

// The helper program runs the one scenario named by its argument and prints what it sees; kExit is
// the last line it prints when it ends normally.
const std::string kProgram = std::string(COREKIT_TEST_PROGRAM_DIR) + "/parser_factories";
const std::string kExit = "0 Application '" + kProgram + "' finished.\n";

class ParserFactories : public testing::Test {
protected:
    // Points both hive variables at a fresh temporary folder and, when asked, sets the trace
    // switch in the machine hive. It then runs the scenario in a child that gets the same paths;
    // the folder lives until the child has ended. The lines starting with 3 appear only when the
    // switch is set, as the first two tests show.
    std::string Run(const std::string& scenario, bool trace = true) {
        TempDir dir;
        const std::string hive = dir.File("machine.hive");
        setenv("COREKIT_MACHINE_HIVE", hive.c_str(), 1);
        setenv("COREKIT_USER_HIVE", dir.File("user.hive").c_str(), 1);
        // Reset before the write so the RegKey below opens the hive just named, and again after it
        // so this process keeps no connection open while the child uses the file.
        platform::ResetRegistryConnections();
        if (trace) {
            RegKey core(RegKey::LocalMachine(), u"SOFTWARE\\Tamsil\\Core", true);
            EXPECT_TRUE(core.SetString(u"Log Trace Diagnostics", System::String(u"True")));
        }
        platform::ResetRegistryConnections();
        const ChildResult r = RunChild(
            kProgram, {scenario},
            {{"COREKIT_MACHINE_HIVE", hive}, {"COREKIT_USER_HIVE", dir.File("user.hive")}});
        unsetenv("COREKIT_MACHINE_HIVE");
        unsetenv("COREKIT_USER_HIVE");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

// Both rounds of four creations succeed, but the trace lines appear only in the first: the version
// is decided once, and the flag goes from 0 before the rounds to 1 after them.
TEST_F(ParserFactories, Version4IsChosenOnceAndTracedOnce) {
    EXPECT_EQ(Run("both"),
              "v4 0\n"
              "3 Using SAXXMLReader40\nreader ok\n"
              "3 Using MXXMLWriter40\nwriter ok\n"
              "3 Using SAXAttributes40\nattributes ok\n"
              "3 Using FreeThreadedDOMDocument40\ndocument ok\n"
              "reader ok\nwriter ok\nattributes ok\ndocument ok\n"
              "v4 1\n" +
                  kExit);
}

TEST_F(ParserFactories, WithTracesOffNothingIsLogged) {
    EXPECT_EQ(Run("both", false),
              "v4 0\nreader ok\nwriter ok\nattributes ok\ndocument ok\n"
              "reader ok\nwriter ok\nattributes ok\ndocument ok\nv4 1\n" +
                  kExit);
}

// With only the 3.0 reader present, 3.0 is used and the 4.0 flag stays 0; the second reader is
// made without a new trace, and the count shows a single probe.
TEST_F(ParserFactories, Only30) {
    EXPECT_EQ(Run("only30"),
              "3 Using SAXXMLReader30\nreader ok\nv4 0\nreader ok\nprobes 1\n" + kExit);
}

TEST_F(ParserFactories, ALoadWithOnlyThe30ReaderWarnsAboutAnEncodingOverride) {
    EXPECT_EQ(Run("loadencoding30"),
              "3 Using SAXXMLReader30\n"
              "2 Encoding overwrite is not supported by the current version of your MSXML "
              "parser.\n"
              "3 Validation took 0.000 seconds\n"
              "load ok\n" +
                  kExit);
}

// Each failing load is reported twice, once as a message naming the program's path and once as the
// text of the core error it raises; the second load fails without a diagnostic and gets the
// generic text.
TEST_F(ParserFactories, LoadsThatFailWithoutADiagnosticNameTheFile) {
    const std::string failed = "Error occured loading '" + kProgram + "': Unspecified error.";
    const std::string unknown = "Error loading '" + kProgram + "'.";
    EXPECT_EQ(Run("loadreaderfails"), "1 " + failed + "\nload core " + failed + "\n1 " + unknown +
                                          "\nload core " + unknown + "\n" + kExit);
}

// The first reader request fails with the COM error and decides nothing, so a later request probes
// again and picks 4.0.
TEST_F(ParserFactories, NeitherRaisesTheComErrorAndProbesAgain) {
    EXPECT_EQ(Run("neither"),
              "reader com 80040154\n3 Using SAXXMLReader40\nreader ok\nv4 1\n" + kExit);
}

TEST_F(ParserFactories, FailuresOfSingleSteps) {
    const std::string invalid =
        "MSXML installation is not valid (can't query ISAXAttributes). Try to install the "
        "latest MSXML.";
    const struct {
        const char* scenario;
        std::string output;
    } cases[] = {
        // A 4.0 class that fails for another reason than "not registered".
        {"failing4", "3 Using SAXXMLReader30\nreader ok\nv4 0\n"},
        // The attribute list without its read side, or whose query fails.
        {"attributesnointerface",
         "3 Using SAXAttributes40\n1 " + invalid + "\nattributes core " + invalid + "\n"},
        {"attributesqueryfails", "3 Using SAXAttributes40\nattributes com 80070005\n"},
        // A refused "NewParser" raises its error before anything is decided;
        // once 4.0 is chosen, every document asked for it meets the refusal.
        {"newparserfails",
         "document com 80070005\n3 Using FreeThreadedDOMDocument40\ndocument ok\n"
         "document com 80070005\n"},
    };
    // Each scenario runs in its own child, so a version chosen in one cannot carry over into the
    // next.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.scenario), c.output + kExit) << c.scenario;
}

TEST_F(ParserFactories, NoInterfaceTracesThenRaisesTheCoreError) {
    EXPECT_EQ(Run("nointerface"),
              "3 Using MXXMLWriter30\n1 MSXML 3.0 or 4.0 is not installed.\n"
              "writer core MSXML 3.0 or 4.0 is not installed.\n" +
                  kExit);
}

TEST_F(ParserFactories, AFailingCreationRaisesItsCode) {
    EXPECT_EQ(Run("failing30"), "attributes com 80004005\n" + kExit);
}

// Once 4.0 is chosen and its class then disappears, the next reader fails rather than falling back
// to 3.0.
TEST_F(ParserFactories, TheChosenVersionIsNeverSwapped) {
    EXPECT_EQ(Run("chosen4removed"),
              "3 Using SAXXMLReader40\nreader ok\nreader com 80040154\n" + kExit);
}

// Traces are off, so only the NewParser results are compared; a document made through 3.0 reports
// 0.
TEST_F(ParserFactories, NewParserOnlyFor40Documents) {
    EXPECT_EQ(Run("newparser4", false), "new parser 1\nnew parser 1\nnew parser 0\n" + kExit);
    EXPECT_EQ(Run("newparser3", false), "new parser 0\n" + kExit);
}

}  // namespace
