// The document tool end to end: real files through xmldoc, with the SVG
// module loaded next to it and the SVG schema it carries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ChildProcess.h"
#include "HiveEnvironment.h"
#include "HttpTestServer.h"
#include "modules/system/RegKey.h"
#include "services/Settings.h"

namespace {

const std::string kXmlDoc = std::string(COREKIT_XMLDOC);
const std::string kIcon = std::string(COREKIT_SOURCE_DIR) + "/examples/icon.svg";
// Test modules, built next to the test program.
const std::string kRecipeModule = std::string(COREKIT_TEST_PROGRAM_DIR) + "/../librecipe.so";
const std::string kPlainRecipeModule =
    std::string(COREKIT_TEST_PROGRAM_DIR) + "/../librecipe_plain.so";

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class XmlDocTool : public testing::Test {
protected:
    ChildResult Run(const std::vector<std::string>& arguments) {
        return RunChild(kXmlDoc, arguments, hives.env);
    }
    HiveEnvironment hives;
};

TEST_F(XmlDocTool, ReportsTheIconsTwoMistakesAndWritesItBack) {
    const ChildResult r = Run({kIcon});
    EXPECT_EQ(r.status, 0) << r.err;
    // Positions as compilers write them, for editors to jump to.
    EXPECT_EQ(r.err,
              kIcon +
                  ":16:100: warning: Attribute 'transform' is not yet implemented for "
                  "element 'svg:rect'.\n" +
                  kIcon +
                  ":17:55: warning: Attribute 'x1' is not valid for element 'svg:circle'.\n");
    EXPECT_NE(r.out.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("transform=\"rotate(45 24 24)\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("<tspan font-weight=\"bold\">ok</tspan>"), std::string::npos) << r.out;
}

TEST_F(XmlDocTool, OptionsChangeWhatIsReportedAndWritten) {
    const ChildResult quiet = Run({"--no-validate", "--noout", kIcon});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");

    const ChildResult traced = Run({"--trace", "--noout", kIcon});
    EXPECT_EQ(traced.status, 0);
    EXPECT_NE(traced.err.find("trace: Validation took "), std::string::npos) << traced.err;

    const std::string file = hives.dir.File("out.svg");
    const ChildResult saved = Run({"--no-validate", "-o", file, kIcon});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    const ChildResult written = Run({"--no-validate", kIcon});
    // -o writes what standard output gets, line end included.
    EXPECT_EQ(ReadFile(file), written.out);
    EXPECT_EQ(written.out.back(), '\n');

    // The saved file loads again and saves to the same text.
    const ChildResult again = Run({"--no-validate", file});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, written.out);
}

// SVG 1.1 and SVG 2 as drawing programs and browsers write it: the module
// keeps what it does not interpret, and the schema knows it all, so nothing
// is reported as not valid.
TEST_F(XmlDocTool, ValidSvgIsNotReportedAsInvalid) {
    const std::string file = hives.dir.Write(
        "valid.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' version='1.1' width='10mm' height='10mm'"
        " viewBox='0 0 10 10' role='img' aria-label='Logo' lang='en' transform='scale(1)'>\n"
        "<title>Logo</title><defs><linearGradient id='l'><stop offset='0'/></linearGradient>"
        "<filter id='f'><feDropShadow dx='1' dy='1' stdDeviation='2'/></filter></defs>\n"
        "<g paint-order='stroke' vector-effect='non-scaling-stroke' mix-blend-mode='multiply'"
        " isolation='isolate' tabindex='0' onclick='f()' transform-origin='center'"
        " systemLanguage='en' clip-rule='evenodd'>\n"
        "<rect x='1' y='1' width='8' height='8' pathLength='10' transform='rotate(1)'>"
        "<animate attributeName='x' to='2' dur='1s'/><desc>d</desc></rect>\n"
        "<circle cx='5' cy='5' r='2' marker-end='url(#m)'/><line x1='0' y1='0' x2='1' y2='1'/>\n"
        "<path d='M0 0' fill-rule='evenodd'/><use href='#l'/>\n"
        "<text x='1' y='9' dx='1' textLength='5' white-space='pre'><tspan>t</tspan></text>\n"
        "<style type='text/css' media='all'>rect { fill: red }</style></g></svg>\n");
    const ChildResult r = Run({"--noout", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("is not valid"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Attribute 'paint-order' is not yet implemented for element 'svg:g'."),
              std::string::npos)
        << r.err;
    // Nor do the strict checks find anything.
    const ChildResult strict = Run({"--strict", "--noout", file});
    EXPECT_EQ(strict.err, r.err);
}

// --strict, or "LXml" / "Validate Values", checks every SVG element, those
// the module captures whole included: values of enumerated attributes
// (presentation attributes as CSS keywords, in either case; SVG's own as
// written), the required attributes, the children each element allows.
// Elements of other namespaces (an editor's, metadata, XHTML in
// foreignObject) are never reported.
TEST_F(XmlDocTool, StrictChecksValuesRequiredAttributesAndChildren) {
    const std::string file = hives.dir.Write(
        "strict.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:i='http://www.inkscape.org/namespaces/"
        "inkscape' xmlns:sodipodi='http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd'>\n"
        "<sodipodi:namedview i:zoom='1'/><metadata><x:any xmlns:x='urn:x'/></metadata>\n"
        "<path d='M0 0' fill-rule='EvenOdd' stroke-linejoin='arcs'/><path fill-rule='even'/>\n"
        "<linearGradient gradientUnits='userspaceonuse'><stop offset='0'/></linearGradient>\n"
        "<rect width='1' height='1'><animate to='1' dur='1s'/></rect>\n"
        "<clipPath><g><rect width='1' height='1'/></g></clipPath>\n"
        "<foreignObject><div xmlns='http://www.w3.org/1999/xhtml'>x</div></foreignObject>\n"
        "<g i:label='l'><flowRoot><flowPara>t</flowPara></flowRoot></g>\n"
        "</svg>\n");
    const std::string findings =
        file +
        ":3:82: warning: Value 'even' is not valid for attribute 'fill-rule' of element "
        "'svg:path'.\n" +
        file +
        ":4:47: warning: Value 'userspaceonuse' is not valid for attribute 'gradientUnits' of "
        "element 'svg:linearGradient'.\n" +
        file +
        ":5:52: warning: Required attribute 'attributeName' is missing from element "
        "'svg:animate'.\n" +
        file + ":6:13: warning: Element 'svg:g' is not allowed in element 'svg:clipPath'.\n" +
        file + ":8:25: warning: Element 'svg:flowRoot' is not allowed in element 'svg:g'.\n";
    const ChildResult strict = Run({"--strict", "--noout", file});
    EXPECT_EQ(strict.status, 0);
    EXPECT_EQ(strict.err, findings);

    // Each of the three is a kind of its own for -W.
    const auto without = [&](const std::string& kind, const std::string& text) {
        std::string kept;
        for (std::size_t start = 0, end; start < findings.size(); start = end + 1) {
            end = findings.find('\n', start);
            const std::string line = findings.substr(start, end + 1 - start);
            if (line.find(text) == std::string::npos)
                kept += line;
        }
        EXPECT_NE(kept, findings) << kind;
        EXPECT_EQ(Run({"--strict", "--noout", "-W", "no-" + kind, file}).err, kept) << kind;
    };
    without("enumeration", "' is not valid for attribute '");
    without("required", "Required attribute '");
    without("content", "' is not allowed in element '");

    // The setting does the same for every run; --no-validate turns all
    // validation off; without either nothing of it is checked.
    EXPECT_EQ(Run({"--noout", file}).err, "");
    RegKey key(RegKey::CurrentUser(), (std::u16string(kSettingsRootPath) + u"LXml").c_str(), true);
    ASSERT_TRUE(key.SetString(u"Validate Values", System::String(u"true")));
    platform::ResetRegistryConnections();
    EXPECT_EQ(Run({"--noout", file}).err, findings);
    EXPECT_EQ(Run({"--noout", "--no-validate", file}).err, "");
}

// A prefix bound again below to another namespace (a file of the W3C SVG
// suite has one): loaded, written with a prefix of its own for the second
// namespace, and the written file comes back unchanged.
TEST_F(XmlDocTool, APrefixBoundAgainBelowIsWrittenWithAPrefixOfItsOwn) {
    const std::string file = hives.dir.Write(
        "prefixes.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:a='urn:a' a:x='1'><g xmlns:a='urn:b' "
        "a:x='2'/></svg>");
    const ChildResult first = Run({"--no-validate", file});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_NE(first.out.find("a:x=\"1\""), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("=\"urn:b\""), std::string::npos) << first.out;
    const std::string saved = hives.dir.Write("saved.svg", first.out);
    EXPECT_EQ(Run({"--no-validate", saved}).out, first.out);
}

TEST_F(XmlDocTool, ReadsStandardInput) {
    const std::string input = hives.dir.Write(
        "in.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect width='10.0'/></svg>");
    const ChildResult r = RunChild("/bin/sh", {"-c", kXmlDoc + " - < '" + input + "'"}, hives.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("<rect width=\"10\"/>"), std::string::npos) << r.out;
}

TEST_F(XmlDocTool, FailuresAndUsage) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string errorStart;
    };
    const std::string broken =
        hives.dir.Write("broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'>\n<g>\n</svg>\n");
    const std::string foreign = hives.dir.Write("foreign.xml", "<a xmlns='urn:nobody'/>");
    const Case cases[] = {
        {{hives.dir.File("missing.svg")},
         1,
         "error: File '" + hives.dir.File("missing.svg") + "' not found.\n"},
        {{broken}, 1, broken + ":3:7: error: "},
        {{foreign}, 1, "warning: Unknown namespace URI: 'urn:nobody'; no module is registered"},
        {{}, 2, "xmldoc: no document given\n"},
        {{"--bogus", kIcon}, 2, "xmldoc: unknown option --bogus\n"},
        {{"-o"}, 2, "xmldoc: option -o needs a value\n"},
        {{"-W", "no-bogus", kIcon},
         2,
         "xmldoc: -W takes no-KIND, KIND one of unimplemented, invalid-attribute, "
         "invalid-value, enumeration, required, content, not-kept, unknown-namespace, schema, "
         "other\n"},
        {{"-Wunimplemented", kIcon}, 2, "xmldoc: unknown option -Wunimplemented\n"},
        {{"-W"}, 2, "xmldoc: option -W needs a value\n"},
        {{"--strict", "--no-validate", kIcon},
         2,
         "xmldoc: --strict validates; it does not go with --no-validate\n"},
    };
    for (const Case& c : cases) {
        const ChildResult r = Run(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.substr(0, c.errorStart.size()), c.errorStart) << r.err;
    }
    // A failing load reports its error once.
    const ChildResult r = Run({broken});
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Every failure is one line that says what is wrong, and the status is 1.
TEST_F(XmlDocTool, EachFailureIsOneLineThatNamesTheReason) {
    const TempDir& dir = hives.dir;
    const std::string svgNs = "http://www.w3.org/2000/svg";
    const std::string noNamespace = dir.Write("plain.svg", "<svg><rect width='1'/></svg>");
    const std::string unknownRoot = dir.Write("doc.xml", "<doc/>");
    const std::string empty = dir.Write("empty.svg", "");
    const std::string text = dir.Write("notes.svg", "some words, not markup\n");
    const std::string binary = dir.Write("image.svg", std::string("\x89PNG\r\n\x1A\n\0\0", 10));
    const std::string latin = dir.Write(
        "latin.svg", "<svg xmlns='http://www.w3.org/2000/svg'><text>caf\xE9</text></svg>");
    const std::string shiftJis = dir.Write("sjis.svg",
                                           "<?xml version='1.0' encoding='Shift_JIS'?>\n<svg "
                                           "xmlns='http://www.w3.org/2000/svg'><text>ab\xFF\xFF"
                                           "cd</text><rect/></svg>");
    const std::string undeclared =
        dir.Write("euc.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg'><text>ab\xFF\xFF"
                  "cd</text></svg>");
    const std::string accented = dir.Write(
        "accented.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect \xC3\xA9='1'/></svg>");
    const std::string accentedPi =
        dir.Write("pi.svg", "<svg xmlns='http://www.w3.org/2000/svg'><?pi \xC3\xA9?></svg>");
    const std::string broken =
        dir.Write("broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'>\n<g>\n</svg>\n");
    std::filesystem::create_directory(dir.File("folder.svg"));
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{noNamespace},
         "error: " + noNamespace + ": root element 'svg' has no namespace; try --namespace " +
             svgNs + "\n"},
        {{unknownRoot},
         "error: " + unknownRoot +
             ": root element 'doc' has no namespace; name one with --namespace URI\n"},
        {{empty}, empty + ":1:1: error: The document is empty.\n"},
        {{text}, text + ":1:1: error: The input is not an XML document.\n"},
        {{binary}, binary + ":1:1: error: The input is not an XML document.\n"},
        {{latin},
         latin +
             ":1:50: error: Input is not proper UTF-8, indicate encoding ! Bytes: 0xE9 0x3C 0x2F "
             "0x74\n"},
        // The decoder stops at the bad bytes; the document is not cut there.
        {{shiftJis},
         shiftJis +
             ":2:47: error: The input is not valid Shift_JIS. Input conversion failed due to "
             "input error, bytes 0xFF 0xFF 0x63 0x64.\n"},
        {{"--encoding", "EUC-JP", undeclared},
         undeclared +
             ":1:47: error: The input is not valid EUC-JP. Input conversion failed due to input "
             "error, bytes 0xFF 0xFF 0x63 0x64.\n"},
        // No character reference can stand in a name or a processing instruction.
        {{"--output-encoding", "US-ASCII", "--no-validate", accented},
         "error: The attribute name '\xC3\xA9' holds U+00E9, which US-ASCII cannot write and which "
         "cannot stand there as a character reference.\n"},
        {{"--output-encoding", "US-ASCII", accentedPi},
         "error: The processing instruction 'pi' holds U+00E9, which US-ASCII cannot write and "
         "which cannot stand there as a character reference.\n"},
        {{dir.File("folder.svg")}, "error: '" + dir.File("folder.svg") + "' is a directory.\n"},
        {{"file://server/icon.svg"},
         "error: Malformed file URL 'file://server/icon.svg': it names another host.\n"},
        {{"HTTP://127.0.0.1:9/icon.svg"}, "error: File 'HTTP://127.0.0.1:9/icon.svg' not found.\n"},
        {{broken}, broken + ":3:7: error: Opening and ending tag mismatch: g line 2 and svg\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments.back();
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "") << c.arguments.back();
    }
}

// The position comes from the logger, not from the text: a file name that
// looks like a position itself still reads right. -W no-KIND silences one
// kind of warning.
TEST_F(XmlDocTool, WarningsCarryTheirPlaceAndEachKindCanBeSilenced) {
    const std::string odd =
        hives.dir.Write("a (1,2):b.svg",
                        "<svg xmlns='http://www.w3.org/2000/svg'>\n"
                        "<rect width='abc' fill-opacity='0.5' foo='1'/></svg>\n");
    const std::string value =
        ":2:45: warning: Value 'abc' of attribute 'width' is not a valid "
        "length or 'auto'; it is kept as written.\n";
    const std::string unimplemented =
        ":2:45: warning: Attribute 'fill-opacity' is not yet implemented for element 'svg:rect'.\n";
    const std::string invalid =
        ":2:45: warning: Attribute 'foo' is not valid for element 'svg:rect'.\n";
    const std::string foreign = hives.dir.Write("foreign.xml", "<a xmlns='urn:nobody'/>");
    const std::string noClass =
        "error: " + foreign + ": no element class for 'a' in the namespace 'urn:nobody'\n";
    const std::string entity =
        hives.dir.Write("entity.svg",
                        "<!DOCTYPE svg [<!ENTITY e SYSTEM 'notes.txt'>]>\n"
                        "<svg xmlns='http://www.w3.org/2000/svg'><text>a&e;b</text></svg>\n");
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{odd}, odd + value + odd + unimplemented + odd + invalid},
        {{"-W", "no-invalid-value", odd}, odd + unimplemented + odd + invalid},
        {{"-Wno-unimplemented", "-W", "no-invalid-attribute", odd}, odd + value},
        {{"-Wno-unimplemented", "-Wno-invalid-attribute", "-Wno-invalid-value", odd}, ""},
        // "|" separates the start from the end: the places looked in lie between.
        {{foreign}, "warning: Unknown namespace URI: 'urn:nobody'; no module|)\n" + noClass},
        {{"-W", "no-unknown-namespace", foreign}, noClass},
        // An external entity is not read, and its reference is not kept.
        {{entity}, entity + ":2:51: warning: Entity 'e' is not read: its reference is not kept.\n"},
        {{"-Wno-not-kept", entity}, ""},
    };
    for (const auto& c : cases) {
        const ChildResult r = Run(c.arguments);
        const std::size_t gap = c.err.find('|');
        if (gap == std::string::npos) {
            EXPECT_EQ(r.err, c.err) << c.arguments.front();
            continue;
        }
        const std::string start = c.err.substr(0, gap), end = c.err.substr(gap + 1);
        EXPECT_TRUE(r.err.size() >= start.size() + end.size() && r.err.starts_with(start) &&
                    r.err.ends_with(end))
            << r.err;
    }
    // Standard input is named as the load names it.
    const ChildResult piped =
        RunChild("/bin/sh", {"-c", kXmlDoc + " --noout - < '" + odd + "'"}, hives.env);
    EXPECT_EQ(piped.err, "#stream" + value + "#stream" + unimplemented + "#stream" + invalid);
}

// More than 20 warnings end with a count of each kind, silenced ones too.
TEST_F(XmlDocTool, ManyWarningsEndWithACountOfEachKind) {
    const auto document = [&](int unimplemented) {
        std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>\n";
        for (int i = 0; i < unimplemented; ++i)
            text += std::string("<rect fill-opacity='1'") + (i < 3 ? " foo='1'" : "") + "/>\n";
        return hives.dir.Write("many" + std::to_string(unimplemented) + ".svg", text + "</svg>\n");
    };
    const auto lines = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    };
    const ChildResult twenty = Run({"--noout", document(17)});
    EXPECT_EQ(twenty.status, 0);
    EXPECT_EQ(lines(twenty.err), 20);
    EXPECT_EQ(twenty.err.find("xmldoc:"), std::string::npos) << twenty.err;

    const std::string file = document(18);
    const ChildResult many = Run({"--noout", file});
    EXPECT_EQ(many.status, 0);
    EXPECT_EQ(lines(many.err), 22);
    EXPECT_TRUE(
        many.err.ends_with("\nxmldoc: 21 warnings (18 unimplemented, 3 invalid-attribute)\n"))
        << many.err;

    const ChildResult silenced = Run({"--noout", "-W", "no-unimplemented", file});
    EXPECT_EQ(lines(silenced.err), 4);
    EXPECT_TRUE(silenced.err.ends_with(
        "'svg:rect'.\nxmldoc: 21 warnings (18 unimplemented, 3 invalid-attribute), 18 not shown\n"))
        << silenced.err;
}

TEST_F(XmlDocTool, TheOptionsOfTheInputApplyToTheWholeRoad) {
    const TempDir& dir = hives.dir;
    // --namespace: the document element and its unprefixed elements, and
    // the output names the namespace.
    const std::string noNamespace = dir.Write("plain.svg", "<svg><rect width='1'/></svg>");
    const ChildResult named =
        Run({"--namespace", "http://www.w3.org/2000/svg", "--no-validate", noNamespace});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1\"/></svg>\n");

    // --encoding also reads the start of the document, where the element's
    // name is found, from a file and from standard input.
    const std::string latin =
        dir.Write("latin.svg",
                  "<?xml version='1.0' encoding='UTF-8'?><!-- caf\xE9 -->"
                  "<svg xmlns='http://www.w3.org/2000/svg'><text>caf\xE9</text></svg>");
    const std::string expected = "<text>caf\xC3\xA9</text>";
    const ChildResult fromFile = Run({"--encoding", "ISO-8859-1", "--no-validate", latin});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_NE(fromFile.out.find(expected), std::string::npos) << fromFile.out;
    const ChildResult fromInput = RunChild(
        "/bin/sh", {"-c", kXmlDoc + " --encoding ISO-8859-1 --no-validate - < '" + latin + "'"},
        hives.env);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_NE(fromInput.out.find(expected), std::string::npos) << fromInput.out;

    // A relative path with a colon is a path.
    dir.Write("my:doc.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    const ChildResult colon = RunChild(
        "/bin/sh", {"-c", "cd '" + dir.Path().string() + "' && " + kXmlDoc + " my:doc.svg"},
        hives.env);
    EXPECT_EQ(colon.status, 0) << colon.err;
    EXPECT_NE(colon.out.find("<svg xmlns="), std::string::npos) << colon.out;
}

// Documents whose every attribute and binding a save must keep: saved,
// they load again and save to the same text.
TEST_F(XmlDocTool, ASavedDocumentKeepsEveryAttributeAndLoadsToItself) {
    const struct {
        const char* name;
        std::string input;
        std::string saved;  // the document element as saved
    } cases[] = {
        {"an attribute with and without the prefix of the element's namespace",
         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:s='http://www.w3.org/2000/svg'>"
         "<g data='1' s:data='2'/></svg>",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:s=\"http://www.w3.org/2000/svg\">"
         "<g data=\"1\" s:data=\"2\"/></svg>\n"},
    };
    for (const auto& c : cases) {
        const std::string file = hives.dir.Write("doc.svg", c.input);
        const ChildResult first = Run({"--no-validate", file});
        EXPECT_EQ(first.status, 0) << c.name << ": " << first.err;
        EXPECT_EQ(first.err, "") << c.name;
        EXPECT_TRUE(first.out.ends_with(c.saved)) << c.name << ": " << first.out;
        const std::string saved = hives.dir.Write("saved.svg", first.out);
        const ChildResult second = Run({"--no-validate", saved});
        EXPECT_EQ(second.status, 0) << c.name << ": " << second.err;
        EXPECT_EQ(second.out, first.out) << c.name;
    }
}

// `width` and `s:width`, `s` bound to the SVG namespace, are two attributes
// for XML but one value of the element: the later replaces the earlier, and
// the value that is not kept is named, in either order.
TEST_F(XmlDocTool, AValueGivenTwiceInOneStartTagNamesTheValueNotKept) {
    const std::string start =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:s='http://www.w3.org/2000/svg'>\n";
    const struct {
        std::string rect;
        std::string saved;
        std::string warning;
    } cases[] = {
        {"<rect width='1' s:width='2'/>", "<rect width=\"2\"/>",
         ":2:28: warning: Attribute 's:width' sets the same value as attribute 'width' before it; "
         "the value '1' is not kept.\n"},
        {"<rect s:width='2' width='1'/>", "<rect width=\"1\"/>",
         ":2:28: warning: Attribute 'width' sets the same value as attribute 's:width' before it; "
         "the value '2' is not kept.\n"},
        // A later value the member refuses replaces nothing: it is kept as
        // written, with its own warning.
        {"<rect width='1' s:width='x'/>", "<rect width=\"1\" s:width=\"x\"/>",
         ":2:28: warning: Value 'x' of attribute 's:width' is not a valid length or 'auto'; it is "
         "kept as written.\n"},
    };
    for (const auto& c : cases) {
        const std::string file = hives.dir.Write("twice.svg", start + c.rect + "</svg>");
        const ChildResult r = Run({"--no-validate", file});
        EXPECT_EQ(r.status, 0) << c.rect;
        EXPECT_EQ(r.err, file + c.warning) << c.rect;
        EXPECT_NE(r.out.find(c.saved), std::string::npos) << r.out;
    }
}

// An .svgz file (or any gzip-compressed input) reads like the plain file,
// by path, from standard input and from a server, within the document size
// the settings allow.
TEST_F(XmlDocTool, ReadsGzipCompressedInput) {
    const std::string svgz = hives.dir.File("icon.svgz");
    ASSERT_EQ(std::system(("gzip -c -n '" + kIcon + "' > '" + svgz + "'").c_str()), 0);
    const ChildResult plain = Run({"--no-validate", kIcon});
    ASSERT_EQ(plain.status, 0) << plain.err;

    const ChildResult byPath = Run({"--no-validate", svgz});
    EXPECT_EQ(byPath.status, 0) << byPath.err;
    EXPECT_EQ(byPath.out, plain.out);
    const ChildResult fromInput =
        RunChild("/bin/sh", {"-c", kXmlDoc + " --no-validate - < '" + svgz + "'"}, hives.env);
    EXPECT_EQ(fromInput.out, plain.out);
    httptest::HttpTestServer server(httptest::Reply(httptest::Response("200 OK", ReadFile(svgz))));
    const ChildResult fromServer = Run({"--no-validate", server.Url("/icon.svgz")});
    EXPECT_EQ(fromServer.status, 0) << fromServer.err;
    EXPECT_EQ(fromServer.out, plain.out);

    {
        RegKey key(RegKey::CurrentUser(), (std::u16string(kSettingsRootPath) + u"LXml").c_str(),
                   true);
        ASSERT_TRUE(key.SetDword(u"Max Document Size", 500));
    }
    const ChildResult capped = Run({"--no-validate", svgz});
    EXPECT_EQ(capped.status, 1);
    EXPECT_EQ(capped.err.rfind(svgz + ":", 0), 0u) << capped.err;
    EXPECT_NE(
        capped.err.find(": error: The gzip-compressed input inflates to more than 500 bytes.\n"),
        std::string::npos)
        << capped.err;
}

TEST_F(XmlDocTool, OutputInEveryEncodingEndsWithALineEnd) {
    const std::string latin = hives.dir.Write(
        "cafe.svg", "<svg xmlns='http://www.w3.org/2000/svg'><text>caf\xC3\xA9</text></svg>");
    // UTF-16 to standard output: code units throughout, the line end too.
    const ChildResult utf16 = Run({"--output-encoding", "UTF-16", "--no-validate", latin});
    EXPECT_EQ(utf16.status, 0) << utf16.err;
    ASSERT_EQ(utf16.out.size() % 2, 0u);
    EXPECT_EQ(utf16.out.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    EXPECT_EQ(utf16.out.substr(utf16.out.size() - 4), std::string(">\0\n\0", 4));
    EXPECT_NE(utf16.out.find(std::string("c\0a\0f\0\xE9\0", 8)), std::string::npos);

    // --xml (the framework's own attributes kept) in the output encoding.
    const ChildResult xml =
        Run({"--xml", "--output-encoding", "ISO-8859-1", "--no-validate", latin});
    EXPECT_EQ(xml.status, 0) << xml.err;
    EXPECT_EQ(xml.out.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", 0), 0u) << xml.out;
    EXPECT_NE(xml.out.find("caf\xE9"), std::string::npos) << xml.out;
    EXPECT_EQ(xml.out.back(), '\n');

    // -o FILE holds the same bytes as standard output.
    const std::string file = hives.dir.File("out.svg");
    ASSERT_EQ(Run({"--output-encoding", "UTF-16", "--no-validate", "-o", file, latin}).status, 0);
    EXPECT_EQ(ReadFile(file), utf16.out);

    // A standard output that cannot be written is a failure.
    const ChildResult full = RunChild(
        "/bin/sh", {"-c", kXmlDoc + " --no-validate '" + latin + "' > /dev/full"}, hives.env);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "error: cannot write to standard output: No space left on device\n");
}

// -o replaces a regular file in one step, and writes anything else where it
// is: a device stays a device, a FIFO a FIFO, a link a link.
TEST_F(XmlDocTool, WritesEachKindOfTargetAsWhatItIs) {
    namespace fs = std::filesystem;
    const TempDir& dir = hives.dir;
    const std::string expected = Run({"--no-validate", kIcon}).out;
    const auto typeOf = [](const std::string& path) { return fs::symlink_status(path).type(); };

    const std::string real = dir.Write("real.svg", "old");
    fs::permissions(real, fs::perms(0640));
    fs::create_symlink(real, dir.File("link.svg"));
    fs::create_symlink("created.svg", dir.File("dangling.svg"));
    for (const std::string& target : {real, dir.File("link.svg"), dir.File("dangling.svg")}) {
        const ChildResult r = Run({"--no-validate", "-o", target, kIcon});
        EXPECT_EQ(r.status, 0) << target << ": " << r.err;
    }
    EXPECT_EQ(ReadFile(real), expected);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    EXPECT_EQ(typeOf(dir.File("link.svg")), fs::file_type::symlink);
    EXPECT_EQ(typeOf(dir.File("dangling.svg")), fs::file_type::symlink);
    EXPECT_EQ(ReadFile(dir.File("created.svg")), expected);

    // A null device. Privileged, on a node of our own: a fault here must not
    // cost the system its /dev/null. Unprivileged, /dev/null itself.
    std::string device = "/dev/null";
    if (::geteuid() == 0) {
        device = dir.File("null");
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    const ChildResult toDevice = Run({"--no-validate", "-o", device, kIcon});
    EXPECT_EQ(toDevice.status, 0) << toDevice.err;
    EXPECT_EQ(typeOf(device), fs::file_type::character);
    // A full device, likewise: the failed write is reported, the device stays.
    std::string full = "/dev/full";
    if (::geteuid() == 0) {
        full = dir.File("full");
        ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    }
    const ChildResult toFull = Run({"--no-validate", "-o", full, kIcon});
    EXPECT_EQ(toFull.status, 1);
    EXPECT_EQ(toFull.err,
              "error: Error writing file '" + full + "': There is not enough space on the disk.\n");
    EXPECT_EQ(typeOf(full), fs::file_type::character);

    // A FIFO with a reader gets the document; without one the save fails at
    // once instead of waiting.
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ChildResult lonely = Run({"--no-validate", "-o", fifo, kIcon});
    EXPECT_EQ(lonely.status, 1);
    EXPECT_EQ(lonely.err,
              "error: Error writing file '" + fifo + "': No process is reading from the FIFO.\n");
    // The reader is this process; the document fits the pipe's buffer, so
    // it is read after xmldoc has ended.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const ChildResult read = Run({"--no-validate", "-o", fifo, kIcon});
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(received, expected);
    EXPECT_EQ(typeOf(fifo), fs::file_type::fifo);

    fs::create_directory(dir.File("folder"));
    const ChildResult folder = Run({"--no-validate", "-o", dir.File("folder"), kIcon});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err,
              "error: Error writing file '" + dir.File("folder") + "': Is a directory.\n");
}

TEST_F(XmlDocTool, PrintsWhatTheSchemaSays) {
    const ChildResult namespaces = Run({"--schema"});
    EXPECT_EQ(namespaces.status, 0);
    EXPECT_EQ(namespaces.out, "http://www.w3.org/2000/svg  prefix svg  root element svg\n");
    const ChildResult rect = Run({"--schema", "http://www.w3.org/2000/svg", "rect"});
    EXPECT_NE(rect.out.find("  x  values: <coordinate-list>\n"), std::string::npos) << rect.out;
    EXPECT_NE(rect.out.find("  transform  not implemented  values: <transform-list>\n"),
              std::string::npos)
        << rect.out;
    EXPECT_NE(
        rect.out.find("  stroke-linecap  not implemented  values: butt round square inherit\n"),
        std::string::npos)
        << rect.out;
    const ChildResult svg = Run({"--schema", "http://www.w3.org/2000/svg", "svg"});
    EXPECT_EQ(svg.out.substr(0, 18), "children:\n  svg:a\n") << svg.out;
    EXPECT_NE(svg.out.find("\n  svg:path\n"), std::string::npos) << svg.out;
}

// --module loads a module for the run: its namespace and its schema.
TEST_F(XmlDocTool, LoadsTheModulesItIsGiven) {
    const std::string recipe =
        hives.dir.Write("bread.xml",
                        "<recipe xmlns='urn:example:recipe' title='Bread'>\n"
                        "  <ingredient name='flour' colour='white'/>\n</recipe>\n");
    const ChildResult unknown = Run({"--noout", recipe});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err.rfind("warning: Unknown namespace URI: 'urn:example:recipe'", 0), 0u)
        << unknown.err;

    const ChildResult loaded = Run({"--module", kRecipeModule, recipe});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.err, recipe +
                              ":2:42: warning: Attribute 'colour' is not valid for element "
                              "'recipe:ingredient'.\n");
    EXPECT_EQ(loaded.out,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recipe xmlns=\"urn:example:recipe\" "
              "title=\"Bread\"><ingredient name=\"flour\"/></recipe>\n");

    // Given twice, or with the SVG module loaded as well: no harm.
    const ChildResult twice =
        Run({"--module", kRecipeModule, "--module", kRecipeModule, "--noout", kIcon});
    EXPECT_EQ(twice.status, 0) << twice.err;

    const ChildResult missing = Run({"--module", hives.dir.File("libnone.so"), kIcon});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "error: Can't load module " + hives.dir.File("libnone.so") +
                               ": cannot open shared object file: No such file or directory\n");
    EXPECT_EQ(Run({"--module"}).err,
              "xmldoc: option --module needs a value\nTry 'xmldoc --help'.\n");
}

// --schema lists the namespaces of every module it can find, loaded for the
// purpose, in the order of the lookup: one given with --module, a module
// registered in a folder of COREKIT_MODULE_PATH, the SVG module in the
// library's module folder.
TEST_F(XmlDocTool, ListsTheNamespacesOfEveryModuleItFinds) {
    const std::string svg = "http://www.w3.org/2000/svg  prefix svg  root element svg\n";
    const std::string recipe = "urn:example:recipe  prefix recipe  root element recipe\n";
    // In the order the modules were loaded: --module first.
    EXPECT_EQ(Run({"--schema", "--module", kRecipeModule}).out, recipe + svg);

    const std::string folder = hives.dir.File("modules");
    fs::create_directories(folder);
    fs::copy_file(kRecipeModule, folder + "/librecipe.so");
    std::ofstream(folder + "/recipe.module")
        << "Library=librecipe.so\nNamespace=urn:example:recipe\n";
    auto env = hives.env;
    env["COREKIT_MODULE_PATH"] = folder;
    const ChildResult listed = RunChild(kXmlDoc, {"--schema"}, env);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, recipe + svg);
    EXPECT_EQ(listed.err, "");
    const ChildResult elements = RunChild(kXmlDoc, {"--schema", "urn:example:recipe"}, env);
    EXPECT_EQ(elements.out, "recipe:recipe\nrecipe:ingredient\n");

    // A module without a schema of its own is listed too.
    fs::copy_file(kPlainRecipeModule, folder + "/librecipe_plain.so");
    std::ofstream(folder + "/recipe.module")
        << "Library=librecipe_plain.so\nNamespace=urn:example:recipe\n";
    // (Those without a schema come after those with one.)
    EXPECT_EQ(RunChild(kXmlDoc, {"--schema"}, env).out,
              svg + "urn:example:recipe  prefix recipe  no schema\n");

    // A registered module that does not load: the others are still listed.
    std::ofstream(folder + "/broken.module") << "Library=libnone.so\nNamespace=urn:example:none\n";
    const ChildResult broken = RunChild(kXmlDoc, {"--schema"}, env);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, svg + "urn:example:recipe  prefix recipe  no schema\n");
    EXPECT_EQ(broken.err, "error: Can't load module " + folder +
                              "/libnone.so: cannot open shared object file: No such file or "
                              "directory\n");
}

}  // namespace
