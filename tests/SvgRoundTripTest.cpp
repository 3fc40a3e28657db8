// Real SVG documents through the SVG module: loaded and saved, they keep
// every element, attribute, text run and namespace declaration.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "RecordingListener.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

using platform::com::ComPtr;
using platform::com::ThrowIfFailed;

const std::string kFixtures = std::string(COREKIT_SOURCE_DIR) + "/tests/fixtures/svg/";

std::u16string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return platform::ToUtf16(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

struct Counts {
    std::int32_t elements = 0;
    std::int32_t attributes = 0;  // namespace declarations are not attributes here
    std::int32_t texts = 0;
    std::int32_t comments = 0;
    bool operator==(const Counts&) const = default;
};

std::int32_t CountOf(platform::xml::IXMLDOMDocument2* document, std::u16string_view query) {
    ComPtr<platform::xml::IXMLDOMNodeList> nodes;
    ThrowIfFailed(document->selectNodes(query, nodes));
    std::int32_t length = 0;
    nodes->getLength(&length);
    return length;
}

Counts Count(const std::u16string& xml) {
    ComPtr<platform::xml::IXMLDOMDocument2> document;
    ThrowIfFailed(CreateDomDocument(false).As(document));
    bool loaded = false;
    ThrowIfFailed(document->loadXML(xml, &loaded));
    EXPECT_TRUE(loaded);
    return {CountOf(document.Get(), u"//*"), CountOf(document.Get(), u"//@*"),
            CountOf(document.Get(), u"//text()"), CountOf(document.Get(), u"//comment()")};
}

SmartPtr<XmlObject> NewSvg() {
    XmlNamespace* svg = LookupNamespace(System::String(u"http://www.w3.org/2000/svg"));
    EXPECT_NE(svg, nullptr);
    return SmartPtr<XmlObject>(svg->CreateObject(nullptr, u"svg"));
}

std::u16string Saved(XmlObject& root) {
    System::String text;
    root.SaveToString(text, 0);
    return std::u16string(text.View());
}

TEST(SvgRoundTrip, AnEditorsDrawingLosesNothing) {
    const std::string path = kFixtures + "editor-drawing.svg";
    SmartPtr<XmlObject> first = NewSvg();
    first->LoadFromFile(platform::ToUtf16(path).c_str(), nullptr, 0);
    const std::u16string saved = Saved(*first);

    // Loading the saved text and saving again changes nothing.
    SmartPtr<XmlObject> second = NewSvg();
    second->LoadFromString(saved.c_str(), nullptr, 0);
    EXPECT_EQ(Saved(*second), saved);

    // Every element, attribute, text run and comment is there.
    EXPECT_EQ(Count(saved), Count(ReadText(path))) << platform::ToUtf8(saved);

    const std::string out = platform::ToUtf8(saved);
    for (const char* kept : {
             "<svg xmlns=\"http://www.w3.org/2000/svg\"",  // the default namespace
             "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"",
             "inkscape:label=\"Layer 1\"",                  // an editor's attribute
             "transform=\"translate(0,-233)\"",             // an attribute without member
             "<sodipodi:namedview",                         // an editor's element
             "<dc:title>Drawing &amp; friends</dc:title>",  // captured with its text
             "xlink:href=\"#layer1\"",
             "x=\"4\"",                     // a typed value, normalised
             "custom:role=\"decoration\"",  // a prefix declared below the root
             "<custom:marker custom:size=\"2\"/>",
             ">Mixed <tspan",
             "</tspan> and <tspan",
             "<!-- Created with a drawing program",
         })
        EXPECT_NE(out.find(kept), std::string::npos) << kept << "\n" << out;
    // Children keep their document order.
    const auto at = [&](const char* text) { return out.find(text); };
    EXPECT_LT(at("<circle "), at("<path "));
    EXPECT_LT(at("<path "), at("<rect "));
    EXPECT_LT(at("<rect "), at("<line "));
    EXPECT_LT(at("<line "), at("<text "));
}

TEST(SvgRoundTrip, TextAndStyleKeepTheirCharacterData) {
    const std::u16string input =
        u"<svg xmlns='http://www.w3.org/2000/svg'><style>rect { fill: red }</style>"
        u"<text x='1'>a<tspan>b</tspan>c</text><rect/></svg>";
    SmartPtr<XmlObject> svg = NewSvg();
    svg->LoadFromString(input.c_str(), nullptr, 0);
    EXPECT_EQ(platform::ToUtf8(Saved(*svg)),
              "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>rect { fill: red }</style>"
              "<text x=\"1\">a<tspan>b</tspan>c</text><rect/></svg>");
}

// A drawing as export filters write them: a licence comment, a document type
// with an internal subset, a style sheet processing instruction, comments
// between and inside the elements, CDATA sections in the style sheet, in
// text and in captured content. All of it comes back as it was; only the
// entity reference is expanded and the XML declaration is the writer's.
TEST(SvgRoundTrip, AnExportedDrawingKeepsItsCommentsSectionsAndDocumentType) {
    const std::string path = kFixtures + "exported-drawing.svg";
    std::string expected = platform::ToUtf8(ReadText(path));
    expected.erase(0, expected.find('\n') + 1);
    expected.pop_back();
    expected.replace(expected.find("&label;"), 7, "Caption");

    ScopedListener listener(new RecordingListener);
    SmartPtr<XmlObject> svg = NewSvg();
    svg->LoadFromFile(platform::ToUtf16(path).c_str(), nullptr, 0);
    const std::u16string saved = Saved(*svg);
    EXPECT_EQ(platform::ToUtf8(saved), expected);
    for (const auto& message : listener->messages)
        EXPECT_NE(message.kind, 2) << platform::ToUtf8(message.text);

    SmartPtr<XmlObject> again = NewSvg();
    again->LoadFromString(saved.c_str(), nullptr, 0);
    EXPECT_EQ(Saved(*again), saved);
}

// SVG written with a prefix keeps it on every element, in the default
// namespace it stays there.
TEST(SvgRoundTrip, TheDocumentsPrefixIsKept) {
    for (const char16_t* document : {
             u"<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"10\"><svg:g>"
             u"<svg:rect width=\"1\"/><svg:title>t</svg:title><svg:text x=\"1\">a</svg:text>"
             u"</svg:g></svg:svg>",
             u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:svg=\"http://www.w3.org/2000/svg\">"
             u"<g><rect/><svg:title>t</svg:title></g></svg>",
         }) {
        SmartPtr<XmlObject> svg = NewSvg();
        svg->LoadFromString(document, nullptr, 0);
        EXPECT_EQ(platform::ToUtf8(Saved(*svg)), platform::ToUtf8(document));
    }
}

}  // namespace
