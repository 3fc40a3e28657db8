// The document tool end to end: a real SVG file through xmldoc, with the
// SVG module loaded next to it and the SVG schema it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "ChildProcess.h"
#include "HiveEnvironment.h"

namespace {

const std::string kXmlDoc = std::string(COREKIT_XMLDOC);
const std::string kIcon = std::string(COREKIT_SOURCE_DIR) + "/examples/icon.svg";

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
    EXPECT_EQ(r.err, "warning: " + kIcon +
                         " (16,100):Attribute 'transform' is not yet implemented for element "
                         "'svg:rect'.\n"
                         "warning: " +
                         kIcon +
                         " (17,55):Attribute 'x1' is not valid for element 'svg:circle'.\n");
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
    EXPECT_EQ(ReadFile(file) + "\n", written.out);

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
        {{broken}, 1, "error: " + broken + " (3,"},
        {{foreign}, 1, "warning: Unknown namespace URI: 'urn:nobody'\n"},
        {{}, 2, "xmldoc: no document given\n"},
        {{"--bogus", kIcon}, 2, "xmldoc: unknown option --bogus\n"},
        {{"-o"}, 2, "xmldoc: option -o needs a value\n"},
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

}  // namespace
