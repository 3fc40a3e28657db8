// Real SVG documents through the SVG module: loaded and saved, they keep
// every element, attribute, text run and namespace declaration, and the
// values read from them are the values written.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "namespaces/drawing/SvgLengthAttribute.h"
#include "namespaces/drawing/SvgListAttribute.h"
#include "namespaces/drawing/SvgPaintAttribute.h"
#include "namespaces/drawing/SvgStyleDeclarations.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"
#include "xml/io/LoaderSettings.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/XmlAnyElement.h"
#include "xml/model/XmlElementAttributeTypeInfo.h"
#include "xml/model/XmlElementBinder.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlText.h"

namespace {

using platform::com::ComPtr;
using platform::com::ThrowIfFailed;

// Checks that SVG text loaded into the module's object tree and saved again comes back unchanged,
// and that the typed values read from members are the values written. Helpers build an svg root
// from the registered namespace, load a string or file into it and save it back to text. A
// separate DOM document counts nodes by XPath for comparison. Module elements are walked depth
// first so a test can pick one by local name and index. Members are found by name and cast to the
// class a test expects, throwing when the cast fails. kFixtures is the directory the fixture files
// are read from.
const std::string kFixtures = std::string(COREKIT_SOURCE_DIR) + "/tests/fixtures/svg/";

// Reads the whole file as bytes and converts them from UTF-8 to UTF-16, so fixtures compare with
// saved text character by character; a file that cannot be opened yields an empty string.
std::u16string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return platform::ToUtf16(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Node totals of one document, as the XPath queries in Count see them; the defaulted equality lets
// EXPECT_EQ compare two documents field by field.
struct Counts {
    std::int32_t elements = 0;
    std::int32_t attributes = 0;  // namespace declarations are not attributes here
    std::int32_t texts = 0;
    std::int32_t comments = 0;
    bool operator==(const Counts&) const = default;
};

// Runs an XPath query against the DOM document and returns how many nodes matched; a failing query
// throws through ThrowIfFailed.
std::int32_t CountOf(platform::xml::IXMLDOMDocument2* document, std::u16string_view query) {
    ComPtr<platform::xml::IXMLDOMNodeList> nodes;
    ThrowIfFailed(document->selectNodes(query, nodes));
    std::int32_t length = 0;
    nodes->getLength(&length);
    return length;
}

// Parses the text into a fresh DOM document and counts all elements, attributes, text nodes and
// comments anywhere in it. A parse failure is recorded by EXPECT_TRUE, but counting still goes on
// over whatever the document holds.
Counts Count(const std::u16string& xml) {
    ComPtr<platform::xml::IXMLDOMDocument2> document;
    ThrowIfFailed(CreateDomDocument(false).As(document));
    bool loaded = false;
    ThrowIfFailed(document->loadXML(xml, &loaded));
    EXPECT_TRUE(loaded);
    return {CountOf(document.Get(), u"//*"), CountOf(document.Get(), u"//@*"),
            CountOf(document.Get(), u"//text()"), CountOf(document.Get(), u"//comment()")};
}

// Creates an empty svg root object from the namespace registered for the SVG URI, with no parent;
// every test loads its document into such a root.
SmartPtr<XmlObject> NewSvg() {
    XmlNamespace* svg = LookupNamespace(System::String(u"http://www.w3.org/2000/svg"));
    EXPECT_NE(svg, nullptr);
    return SmartPtr<XmlObject>(svg->CreateObject(nullptr, u"svg"));
}

// Writes the tree under root to a string with flags 0 and returns it as UTF-16.
std::u16string Saved(XmlObject& root) {
    System::String text;
    root.SaveToString(text, 0);
    return std::u16string(text.View());
}

std::string Utf8(std::u16string_view text) {
    return platform::ToUtf8(std::u16string(text));
}

// The children every child member of `element` holds, in order.
std::vector<XmlObject*> Children(XmlObject* element) {
    // Each child-element member of the element's type has a binder that appends the objects that
    // member holds to one shared list, so the result joins all child members in the order their
    // descriptions are listed.
    XmlObjectList<XmlObject> all;
    // A type with no child-element members returns a null description list, and the result is then
    // empty.
    if (const auto* members = element->GetTypeInfo().GetMemberDescriptions(KindChildElement)) {
        for (const auto& description : *members) {
            const auto& slot = static_cast<const XmlElementAttributeTypeInfo&>(*description);
            slot.GetBinder()->Collect(slot.MemberOf<XmlBaseAttribute>(element), all);
        }
    }
    std::vector<XmlObject*> children;
    for (const auto& child : all)
        children.push_back(child.Get());
    return children;
}

// The elements of the module's classes below `element`, depth first in
// document order, `element` first.
void ModuleElements(XmlObject* element, std::vector<XmlObject*>& found) {
    // The element is recorded before its children, which makes the vector pre-order: the root sits
    // at index 0 and each element precedes everything below it.
    found.push_back(element);
    for (XmlObject* child : Children(element)) {
        // Text runs and captured elements are not module classes, so they are skipped and nothing
        // inside captured content is searched.
        if (!dynamic_cast<XmlText*>(child) && !dynamic_cast<XmlAnyElement*>(child))
            ModuleElements(child, found);
    }
}

// A document loaded from its text; the text saved again must be the same.
class Loaded {
public:
    // The root is created, then loaded, and only then are its module elements collected; elements_
    // is a snapshot taken at this point and does not follow later changes to the tree structure.
    explicit Loaded(const std::u16string& input) : root_(NewSvg()) {
        root_->LoadFromString(input.c_str(), nullptr, 0);
        ModuleElements(root_.Get(), elements_);
    }
    XmlObject* Root() const { return root_.Get(); }
    // The `index`th element of the module's classes named `name`.
    XmlObject* Element(std::u16string_view name, std::size_t index = 0) const {
        // Scans in pre-order, so index counts matches in document order; the root itself can be
        // found by its own name.
        for (XmlObject* element : elements_) {
            // The post-decrement runs only on a name match. For index 1, the first match tests 1
            // and leaves 0, so it is passed over; the second match tests 0 and is returned.
            if (element->GetElementTypeInfo()->GetLocalName() == name && index-- == 0)
                return element;
        }
        // Reached when fewer than index + 1 elements have that name.
        throw std::runtime_error("no element " + Utf8(name));
    }
    // The qualified name reaches the free Saved function, which this member's name would otherwise
    // hide.
    std::u16string Saved() const { return ::Saved(*root_); }

private:
    SmartPtr<XmlObject> root_;
    std::vector<XmlObject*> elements_;
};

template <class M>
M& Member(XmlObject* element, std::u16string_view name) {
    // A name with no member gives null, which dynamic_cast keeps null, so a missing member and a
    // member of another class both throw.
    auto* member = dynamic_cast<M*>(FindAttributeByName(element, name));
    if (!member)
        throw std::runtime_error("no member of the expected class: " + Utf8(name));
    return *member;
}

// The value of a length member of any syntax, and whether it is set.
std::pair<SvgLength, bool> LengthOf(XmlObject* element, std::u16string_view name) {
    // The four member classes are tried in this order and the first that matches is used; each
    // value becomes an SvgLength, so numbers compare as unitless lengths.
    XmlAttribute* member = FindAttributeByName(element, name);
    if (auto* length = dynamic_cast<SvgLengthAttribute*>(member))
        return {length->GetValue(), length->IsSet()};
    if (auto* size = dynamic_cast<SvgSizeAttribute*>(member))
        return {size->GetValue(), size->IsSet()};
    if (auto* fontSize = dynamic_cast<SvgFontSizeAttribute*>(member))
        return {fontSize->GetValue(), fontSize->IsSet()};
    if (auto* number = dynamic_cast<SvgNumberAttribute*>(member))
        return {number->GetValue(), number->IsSet()};
    // Any other member class, or a name with no member at all, ends here.
    throw std::runtime_error("not a length member: " + Utf8(name));
}

// The root start tag used to wrap test bodies; tests close it with </svg>.
const std::u16string kSvgOpen = u"<svg xmlns=\"http://www.w3.org/2000/svg\">";

// The drawing is saved twice, once from the fixture file and once from its own saved text, so the
// second save checks that a save of saved text is stable.
TEST(SvgRoundTrip, AnEditorsDrawingLosesNothing) {
    const std::string path = kFixtures + "editor-drawing.svg";
    SmartPtr<XmlObject> first = NewSvg();
    // The fixture is loaded straight from the file, so the first saved text can differ from the
    // file in form while still holding the same nodes, as the count below checks.
    first->LoadFromFile(platform::ToUtf16(path).c_str(), nullptr, 0);
    const std::u16string saved = Saved(*first);

    // Loading the saved text and saving again changes nothing.
    SmartPtr<XmlObject> second = NewSvg();
    second->LoadFromString(saved.c_str(), nullptr, 0);
    EXPECT_EQ(Saved(*second), saved);

    // Every element, attribute, text run and comment is there.
    EXPECT_EQ(Count(saved), Count(ReadText(path))) << platform::ToUtf8(saved);

    // Each text below must occur somewhere in the UTF-8 output; they cover the namespace
    // declarations, foreign attributes and elements, text with an entity, and mixed content.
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
    // find returns npos, the largest value, when a tag is missing, so a missing earlier tag makes
    // its comparison fail.
    EXPECT_LT(at("<circle "), at("<path "));
    EXPECT_LT(at("<path "), at("<rect "));
    EXPECT_LT(at("<rect "), at("<line "));
    EXPECT_LT(at("<line "), at("<text "));
}

// The style sheet text and the mixed text and tspan content must be written back verbatim, while
// single-quoted attributes come back double-quoted.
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
    // The expected text is the fixture with its first line removed, its last character dropped and
    // the entity reference replaced by its expansion.
    const std::string path = kFixtures + "exported-drawing.svg";
    std::string expected = platform::ToUtf8(ReadText(path));
    // Erases everything up to and including the first line break, so the expected text starts
    // after the file's declaration line.
    expected.erase(0, expected.find('\n') + 1);
    expected.pop_back();
    // Replaces the seven characters of "&label;" with its seven-character expansion, the text the
    // parser gives for that reference.
    expected.replace(expected.find("&label;"), 7, "Caption");

    // Nothing is lost, so nothing is reported; what the module's schema says
    // about the attributes (style's type is not interpreted) is another
    // matter.
    const bool validation = LoaderSettings::ValidationEnabled();
    LoaderSettings::OverrideValidation(false);
    // The listener collects what the loader reports during the load; after it, no message of kind
    // 2 may appear.
    ScopedListener listener(new RecordingListener);
    SmartPtr<XmlObject> svg = NewSvg();
    svg->LoadFromFile(platform::ToUtf16(path).c_str(), nullptr, 0);
    LoaderSettings::OverrideValidation(validation);
    const std::u16string saved = Saved(*svg);
    EXPECT_EQ(platform::ToUtf8(saved), expected);
    for (const auto& message : listener->messages)
        EXPECT_NE(message.kind, 2) << platform::ToUtf8(message.text);

    // The saved text must also be stable when it is loaded and saved once more.
    SmartPtr<XmlObject> again = NewSvg();
    again->LoadFromString(saved.c_str(), nullptr, 0);
    EXPECT_EQ(Saved(*again), saved);
}

// SVG written with a prefix keeps it on every element, in the default
// namespace it stays there.
TEST(SvgRoundTrip, TheDocumentsPrefixIsKept) {
    // The first document uses the svg prefix throughout; the second declares the same URI both as
    // default and as svg, so unprefixed and prefixed elements must each keep their form.
    for (const char16_t* document : {
             u"<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"10\"><svg:g>"
             u"<svg:rect width=\"1\"/><svg:title>t</svg:title><svg:text x=\"1\">a</svg:text>"
             u"</svg:g></svg:svg>",
             u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:svg=\"http://www.w3.org/2000/svg\">"
             u"<g><rect/><svg:title>t</svg:title></g></svg>",
         }) {
        SmartPtr<XmlObject> svg = NewSvg();
        svg->LoadFromString(document, nullptr, 0);
        // Each document must come back byte for byte, including both namespace declarations of the
        // second.
        EXPECT_EQ(platform::ToUtf8(Saved(*svg)), platform::ToUtf8(document));
    }
}

}  // namespace

namespace {

TEST(SvgRoundTrip, ADrawingWithUnitsAnimationsAndStylesComesBackAsWritten) {
    // Written as the writer writes (attributes in member order, no XML
    // declaration), so that the saved text can be compared whole.
    std::u16string input = ReadText(kFixtures + "units-animations-styles.svg");
    // The fixture must end in a line break; dropping it makes the input exactly what the writer
    // produces.
    ASSERT_EQ(input.back(), u'\n');
    input.pop_back();  // the line break after the root is not part of it
    Loaded loaded(input);
    EXPECT_EQ(Utf8(loaded.Saved()), Utf8(input));

    XmlObject* rect = loaded.Element(u"rect");
    XmlObject* circle = loaded.Element(u"circle");
    XmlObject* line = loaded.Element(u"line");
    XmlObject* text = loaded.Element(u"text");
    EXPECT_EQ(LengthOf(loaded.Root(), u"height").first, SvgLength(297, SvgUnit::kMm));
    // 10mm at 96 user units per inch and 25.4 mm per inch gives about 37.795 user units.
    EXPECT_NEAR(*LengthOf(rect, u"x").first.ToUserUnits(), 10 * 96 / 25.4, 1e-9);
    EXPECT_EQ(LengthOf(rect, u"height").first, SvgLength(2, SvgUnit::kEm));
    EXPECT_EQ(LengthOf(rect, u"rx").first, SvgLength(0.5));
    EXPECT_EQ(LengthOf(rect, u"font-size").first, SvgLength(12, SvgUnit::kPt));  // inherited
    // The !important declaration of the inline style.
    EXPECT_EQ(Member<SvgPaintAttribute>(rect, u"fill").GetValue(), u"red");
    EXPECT_EQ(Member<SvgPaintAttribute>(circle, u"fill").GetValue(), u"#3465a4");
    EXPECT_EQ(LengthOf(circle, u"opacity").first, SvgLength(1));  // the group has none
    // ToUserUnits returns an optional; the comparison needs it to hold a value equal to 96.
    EXPECT_EQ(LengthOf(circle, u"r").first.ToUserUnits(), 96);
    // "inherit" reads like an unset member: the class rule comes first,
    // and the earlier !important one wins over the later rule.
    EXPECT_EQ(LengthOf(line, u"stroke-width").first, SvgLength(0.5, SvgUnit::kMm));
    EXPECT_EQ(Member<SvgPaintAttribute>(line, u"fill").GetValue(), u"#c00");
    EXPECT_EQ(LengthOf(text, u"font-size").first, SvgLength::Keyword(SvgKeyword::kLarger));
    EXPECT_EQ(Member<SvgLengthListAttribute>(text, u"dx").GetValues(),
              (std::vector{SvgLength(0), SvgLength(1, SvgUnit::kMm)}));

    // The rect's title, desc and animation stay between its white space.
    std::vector<std::string> kinds;
    // Each child of the rect is classed as a text run or anything else; the expected pattern
    // alternates white space with the three captured elements.
    for (XmlObject* child : Children(rect))
        kinds.push_back(dynamic_cast<XmlText*>(child) ? "text" : "captured");
    EXPECT_EQ(kinds, (std::vector<std::string>{"text", "captured", "text", "captured", "text",
                                               "captured", "text"}));
}

TEST(SvgRoundTrip, EveryElementKeepsWhatItHoldsInDocumentOrder) {
    // One document body per case, the element to look at and the kinds of children it must hold.
    struct Case {
        const char* name;
        std::u16string body;  // inside <svg>
        const char16_t* element;
        // The element's children: "t" a text run, "*" a captured element,
        // or the local name of a module element.
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {"animation and metadata in a rect",
         u"<rect width=\"10\" height=\"5\"><title>A box</title><desc>with &amp; text</desc>"
         u"<animate attributeName=\"x\" from=\"0\" to=\"5\" dur=\"1s\"/></rect>",
         u"rect",
         {"*", "*", "*"}},
        {"laid out children and text in a circle",
         u"<circle r=\"4\">\n  <set attributeName=\"r\" to=\"8\" begin=\"1s\"/>\n  "
         u"hello\n</circle>",
         u"circle",
         {"t", "*", "t"}},
        {"a foreign element in a line",
         u"<line x2=\"3\"><x:meta xmlns:x=\"urn:x\" x:a=\"1\">m<x:b/></x:meta>after</line>",
         u"line",
         {"*", "t"}},
        {"title, tspan and text in text",
         u"<text x=\"1\"><title>t</title>a<tspan dy=\"1em\">b</tspan>c</text>",
         u"text",
         {"*", "t", "*", "t"}},
        {"an element inside style",
         u"<style>rect { fill: red }<x:note xmlns:x=\"urn:x\">n</x:note> circle { fill: blue }"
         u"</style>",
         u"style",
         {"t", "*", "t"}},
        {"foreign content and a shape in a group",
         u"<g><foreignObject width=\"10\" height=\"10\"><div "
         u"xmlns=\"http://www.w3.org/1999/xhtml\">hi</div></foreignObject><rect/></g>",
         u"g",
         {"*", "rect"}},
    };
    // Every body is saved back unchanged and its element's children are checked in order, by kind
    // or by local name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string input = kSvgOpen + c.body + u"</svg>";
        Loaded loaded(input);
        EXPECT_EQ(Utf8(loaded.Saved()), Utf8(input));
        std::vector<std::string> kinds;
        // The first element with that local name is the one whose children are listed.
        for (XmlObject* child : Children(loaded.Element(c.element))) {
            if (dynamic_cast<XmlText*>(child))
                kinds.push_back("t");
            else if (dynamic_cast<XmlAnyElement*>(child))
                kinds.push_back("*");
            else
                kinds.push_back(Utf8(child->GetElementTypeInfo()->GetLocalName()));
        }
        EXPECT_EQ(kinds, c.children);
    }
    // The style sheet is the text around the element.
    Loaded styled(kSvgOpen +
                  u"<style>rect { fill: red }<x:n xmlns:x=\"urn:x\">circle { fill: green }</x:n>"
                  u" circle { fill: blue }</style><rect/><circle/></svg>");
    EXPECT_EQ(Member<SvgPaintAttribute>(styled.Element(u"rect"), u"fill").GetValue(), u"red");
    EXPECT_EQ(Member<SvgPaintAttribute>(styled.Element(u"circle"), u"fill").GetValue(), u"blue");
}

TEST(SvgRoundTrip, LengthsKeepTheirUnits) {
    // One length member per case: its text, the SvgLength it parses to, its size in user units
    // when the unit can be converted without context, and the text it is saved as.
    struct Case {
        const char16_t* element;
        const char16_t* attribute;
        const char16_t* text;
        SvgLength value;
        std::optional<double> userUnits;
        const char16_t* written;  // null: as read
    };
    // The user-unit figures follow from 96 per inch: 1.5pt is 1.5 × 96/72 = 2, 3pc is 48, 2.54cm
    // is 96 and 12pt is 16. Percentages, em, ex and keywords have none. Normalised numbers drop
    // the exponent, a plus sign and a trailing .0, while "-.05e1" is written "-.5".
    const Case cases[] = {
        {u"rect", u"x", u"1mm", SvgLength(1, SvgUnit::kMm), 96 / 25.4, nullptr},
        {u"rect", u"y", u"50%", SvgLength(50, SvgUnit::kPercent), std::nullopt, nullptr},
        {u"rect", u"width", u"2em", SvgLength(2, SvgUnit::kEm), std::nullopt, nullptr},
        {u"rect", u"height", u"10", SvgLength(10), 10, nullptr},
        {u"rect", u"rx", u"1.5pt", SvgLength(1.5, SvgUnit::kPt), 2, nullptr},
        {u"rect", u"ry", u"1in", SvgLength(1, SvgUnit::kIn), 96, nullptr},
        {u"rect", u"width", u"auto", SvgLength::Keyword(SvgKeyword::kAuto), std::nullopt, nullptr},
        {u"circle", u"cx", u"2.54cm", SvgLength(2.54, SvgUnit::kCm), 96, nullptr},
        {u"circle", u"cy", u"3pc", SvgLength(3, SvgUnit::kPc), 48, nullptr},
        {u"circle", u"r", u".5", SvgLength(0.5), 0.5, nullptr},
        {u"circle", u"r", u"-.5e1", SvgLength(-5), -5, u"-5"},
        {u"circle", u"r", u"-.05e1", SvgLength(-0.5), -0.5, u"-.5"},
        {u"line", u"x1", u"10px", SvgLength(10, SvgUnit::kPx), 10, nullptr},
        {u"line", u"y1", u"1e2", SvgLength(100), 100, u"100"},
        {u"line", u"x2", u"-3.5ex", SvgLength(-3.5, SvgUnit::kEx), std::nullopt, nullptr},
        {u"line", u"y2", u"10.0", SvgLength(10), 10, u"10"},
        // The unit keeps the case it was written in.
        {u"line", u"y2", u"1MM", SvgLength(1, SvgUnit::kMm), 96 / 25.4, nullptr},
        {u"line", u"y2", u"4Px", SvgLength(4, SvgUnit::kPx), 4, nullptr},
        {u"svg", u"width", u"100%", SvgLength(100, SvgUnit::kPercent), std::nullopt, nullptr},
        {u"svg", u"height", u"210mm", SvgLength(210, SvgUnit::kMm), 210 * 96 / 25.4, nullptr},
        {u"g", u"stroke-width", u"0.5mm", SvgLength(0.5, SvgUnit::kMm), 0.5 * 96 / 25.4, nullptr},
        {u"g", u"font-size", u"12pt", SvgLength(12, SvgUnit::kPt), 16, nullptr},
        {u"g", u"font-size", u"larger", SvgLength::Keyword(SvgKeyword::kLarger), std::nullopt,
         nullptr},
        {u"g", u"font-size", u"xx-small", SvgLength::Keyword(SvgKeyword::kXxSmall), std::nullopt,
         nullptr},
        {u"g", u"opacity", u"50%", SvgLength(50, SvgUnit::kPercent), std::nullopt, nullptr},
        {u"g", u"opacity", u"+0.25", SvgLength(0.25), 0.25, u"0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.element) + " " + Utf8(c.attribute) + "=" + Utf8(c.text));
        // Builds the one-element document for a value; for svg the attribute goes on the root
        // itself, which Element finds as the first entry.
        const auto tag = [&](const char16_t* value) {
            const std::u16string attribute =
                std::u16string(c.attribute) + u"=\"" + std::u16string(value) + u"\"";
            if (std::u16string_view(c.element) == u"svg")
                return u"<svg xmlns=\"http://www.w3.org/2000/svg\" " + attribute + u"/>";
            return kSvgOpen + u"<" + std::u16string(c.element) + u" " + attribute + u"/></svg>";
        };
        Loaded loaded(tag(c.text));
        // set must be true: each of these texts is a valid value for its member.
        const auto [value, set] = LengthOf(loaded.Element(c.element), c.attribute);
        EXPECT_TRUE(set);
        EXPECT_EQ(value, c.value);
        // Keyword-ness is checked apart from equality, so a keyword and a number are told apart by
        // the flag as well as by the value.
        EXPECT_EQ(value.IsKeyword(), c.value.IsKeyword());
        const std::optional<double> user = value.ToUserUnits();
        // ASSERT stops the case on a mismatch, so the dereferences below only run when both
        // optionals hold a value.
        ASSERT_EQ(user.has_value(), c.userUnits.has_value());
        if (user) {
            EXPECT_NEAR(*user, *c.userUnits, 1e-9);
        }
        // The saved document must equal the one built from the expected written form, or from the
        // input text when no written form is given.
        EXPECT_EQ(Utf8(loaded.Saved()), Utf8(tag(c.written ? c.written : c.text)));
    }
}

TEST(SvgRoundTrip, TextCoordinatesAreLists) {
    // The list separators mix single and repeated spaces, commas, and commas with white space
    // around them; the saved text must keep each attribute as written.
    const std::u16string input =
        kSvgOpen +
        u"<text x=\"10 20  30\" y=\"5,6.5\" dx=\"1mm, 2%\" dy=\" 1 ,2 \" rotate=\"0 45 -90\">"
        u"abc</text><text x=\"7\"/></svg>";
    Loaded loaded(input);
    EXPECT_EQ(Utf8(loaded.Saved()), Utf8(input));  // the texts as read
    XmlObject* text = loaded.Element(u"text");
    struct Case {
        const char16_t* attribute;
        std::vector<SvgLength> values;
    };
    const Case cases[] = {
        {u"x", {SvgLength(10), SvgLength(20), SvgLength(30)}},
        {u"y", {SvgLength(5), SvgLength(6.5)}},
        {u"dx", {SvgLength(1, SvgUnit::kMm), SvgLength(2, SvgUnit::kPercent)}},
        {u"dy", {SvgLength(1), SvgLength(2)}},
    };
    // Each length list must hold its values in order whatever the separators were; rotate is a
    // number list holding plain numbers.
    for (const Case& c : cases)
        EXPECT_EQ(Member<SvgLengthListAttribute>(text, c.attribute).GetValues(), c.values)
            << Utf8(c.attribute);
    EXPECT_EQ(Member<SvgNumberListAttribute>(text, u"rotate").GetValues(),
              (std::vector{SvgLength(0), SvgLength(45), SvgLength(-90)}));
    // The second text element has a one-item list of its own.
    EXPECT_EQ(Member<SvgLengthListAttribute>(loaded.Element(u"text", 1), u"x").GetValues(),
              std::vector{SvgLength(7)});

    // Values set by code are written separated by single spaces.
    Member<SvgLengthListAttribute>(text, u"x")
        .SetValues({SvgLength(1.5, SvgUnit::kMm), SvgLength(-2)});
    const std::string saved = Utf8(loaded.Saved());
    EXPECT_NE(saved.find("<text x=\"1.5mm -2\" y=\"5,6.5\""), std::string::npos) << saved;
}

TEST(SvgRoundTrip, KeywordsAreKeptAndInheritTakesTheEnclosingValue) {
    // The outer g sets each property, the inner g and its lines inherit through it, and the last
    // rect sits outside every group, directly under the root.
    const std::u16string input =
        kSvgOpen +
        u"<g fill=\"red\" stroke=\"blue\" stroke-width=\"3mm\" font-size=\"12pt\" opacity=\"0.5\">"
        u"<rect fill=\"inherit\" stroke-width=\"inherit\" opacity=\"inherit\"/>"
        u"<circle fill=\"currentColor\" stroke=\"none\" font-size=\"inherit\"/>"
        u"<g fill=\"inherit\" opacity=\"inherit\"><line style=\"stroke-width:inherit\"/>"
        u"<line font-size=\"medium\" opacity=\"inherit\"/></g>"
        u"<text/></g><rect fill=\"inherit\" stroke-width=\"inherit\" opacity=\"inherit\"/></svg>";
    Loaded loaded(input);
    EXPECT_EQ(Utf8(loaded.Saved()), Utf8(input));

    struct Case {
        XmlObject* element;
        const char16_t* attribute;
        std::u16string paint;  // for fill and stroke
        SvgLength length;      // for the others
        bool set;
    };
    XmlObject* rect = loaded.Element(u"rect");
    XmlObject* circle = loaded.Element(u"circle");
    // Index 1 is the inner g, because the pre-order list puts the outer g first.
    XmlObject* inner = loaded.Element(u"g", 1);
    // The first line in document order is the one whose style attribute holds the inherit
    // declaration.
    XmlObject* styledLine = loaded.Element(u"line");
    XmlObject* line = loaded.Element(u"line", 1);
    XmlObject* text = loaded.Element(u"text");
    // The second rect in document order, the child of the root.
    XmlObject* outside = loaded.Element(u"rect", 1);
    // A value given as "inherit" reads the value found further up and stays set; an unset member
    // that inherits reads the enclosing value but is not set; opacity reads 1 when not set, as
    // text shows.
    const Case cases[] = {
        // "inherit" reads the enclosing element's value and stays set.
        {rect, u"fill", u"red", {}, true},
        {rect, u"stroke-width", u"", SvgLength(3, SvgUnit::kMm), true},
        {rect, u"opacity", u"", SvgLength(0.5), true},  // opacity does not inherit otherwise
        {text, u"opacity", u"", SvgLength(1), false},
        {circle, u"fill", u"currentColor", {}, true},
        {circle, u"stroke", u"none", {}, true},
        {circle, u"font-size", u"", SvgLength(12, SvgUnit::kPt), true},
        // Through an element that itself holds "inherit".
        {inner, u"fill", u"red", {}, true},
        {line, u"opacity", u"", SvgLength(0.5), true},
        {line, u"fill", u"red", {}, false},
        {line, u"font-size", u"", SvgLength::Keyword(SvgKeyword::kMedium), true},
        // "inherit" from the style attribute.
        {styledLine, u"stroke-width", u"", SvgLength(3, SvgUnit::kMm), false},
        {styledLine, u"stroke", u"blue", {}, false},
        // At the root the default applies.
        {outside, u"fill", u"black", {}, true},
        {outside, u"opacity", u"", SvgLength(1), true},
        {outside, u"stroke-width", u"", SvgLength(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.element->GetElementTypeInfo()->GetLocalName()) + " " +
                     Utf8(c.attribute));
        // Paint members are checked against the paint string, all other members through LengthOf;
        // the unused field of each case is left at its default.
        if (auto* paint =
                dynamic_cast<SvgPaintAttribute*>(FindAttributeByName(c.element, c.attribute))) {
            EXPECT_EQ(paint->GetValue(), c.paint);
            EXPECT_EQ(paint->IsSet(), c.set);
        } else {
            const auto [value, set] = LengthOf(c.element, c.attribute);
            EXPECT_EQ(value, c.length);
            EXPECT_EQ(set, c.set);
        }
    }
    // A change further up is seen at once.
    Member<SvgPaintAttribute>(loaded.Element(u"g"), u"fill").SetValue(u"#00ff00");
    EXPECT_EQ(Member<SvgPaintAttribute>(line, u"fill").GetValue(), u"#00ff00");
    // The rect's own value stays "inherit" while its read value follows the group.
    EXPECT_EQ(Member<SvgPaintAttribute>(rect, u"fill").GetOwnValue(), u"inherit");
}

TEST(SvgRoundTrip, StyleAndClassAttributesComeBackAsWritten) {
    struct Case {
        const char16_t* style;
        const char16_t* fill;  // what the rect's fill reads
        SvgLength fontSize;
    };
    // An !important declaration beats a later one, otherwise the last declaration wins. Text that
    // cannot be parsed leaves the defaults, black and 16. The font shorthand does not change
    // font-size in either order. Comments in the declarations are skipped and a stray closing
    // brace after them does not drop the earlier declarations.
    const Case cases[] = {
        {u"fill:red !important; fill:blue", u"red", SvgLength(16)},
        {u"fill: blue;fill:red", u"red", SvgLength(16)},
        {u"{{bad", u"black", SvgLength(16)},
        {u"font-size:10px; font:50px serif", u"black", SvgLength(10, SvgUnit::kPx)},
        {u"font:50px serif;font-size:2em", u"black", SvgLength(2, SvgUnit::kEm)},
        {u"  stroke : #fff ; /* note */ fill:url(#g) ;", u"url(#g)", SvgLength(16)},
        {u"fill:green;font-size:12px !important;font-size:9px;}", u"green",
         SvgLength(12, SvgUnit::kPx)},
        // A value the member cannot take is not a style value.
        {u"fill:green;font-size:huge", u"green", SvgLength(16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.style));
        // The class value has two spaces, which must survive the save along with the style text.
        const std::u16string input = kSvgOpen + u"<rect class=\"a  warn\" style=\"" +
                                     std::u16string(c.style) + u"\"/></svg>";
        Loaded loaded(input);
        EXPECT_EQ(Utf8(loaded.Saved()), Utf8(input));
        XmlObject* rect = loaded.Element(u"rect");
        EXPECT_EQ(Member<SvgPaintAttribute>(rect, u"fill").GetValue(), c.fill);
        EXPECT_EQ(Member<SvgFontSizeAttribute>(rect, u"font-size").GetValue(), c.fontSize);
    }

    // Changing one property rewrites that declaration only.
    const std::u16string input = kSvgOpen +
                                 u"<rect class=\" warn \" style=\"font-size:10px; font:50px serif;"
                                 u" fill : red !important\"/></svg>";
    Loaded loaded(input);
    XmlObject* rect = loaded.Element(u"rect");
    // Setting fill replaces only that declaration's value, dropping its !important; the text and
    // spacing of the other declarations and the "fill : " before the value stay as they were.
    Member<SvgStyleDeclarations>(rect, u"style").SetProperty(u"fill", u"#123");
    EXPECT_EQ(
        Utf8(loaded.Saved()),
        Utf8(kSvgOpen +
             u"<rect class=\" warn \" style=\"font-size:10px; font:50px serif; fill : #123\"/>"
             u"</svg>"));
    EXPECT_EQ(Member<SvgPaintAttribute>(rect, u"fill").GetValue(), u"#123");
}

TEST(SvgRoundTrip, AValueAMemberCannotTakeLeavesItUnset) {
    struct Case {
        const char16_t* element;
        const char16_t* attribute;
        const char16_t* text;
    };
    // Each text is rejected by its member: letters, a comma, a number beyond double range, a
    // capitalised keyword, a space before the unit, a keyword the member does not take, a unit on
    // opacity, a lone sign, an empty value.
    const Case cases[] = {
        {u"rect", u"width", u"abc"},    {u"rect", u"x", u"1,5"},       {u"circle", u"r", u"1e999"},
        {u"circle", u"cx", u"Inherit"}, {u"line", u"x1", u"10 px"},    {u"line", u"y1", u"auto"},
        {u"g", u"opacity", u"1mm"},     {u"g", u"font-size", u"huge"}, {u"svg", u"width", u"-"},
        {u"rect", u"height", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.element) + " " + Utf8(c.attribute) + "=" + Utf8(c.text));
        const std::u16string attribute =
            std::u16string(c.attribute) + u"=\"" + std::u16string(c.text) + u"\"";
        // The svg case puts the attribute on the root, the others on a child of a plain root.
        Loaded loaded(std::u16string_view(c.element) == u"svg"
                          ? u"<svg xmlns=\"http://www.w3.org/2000/svg\" " + attribute + u"/>"
                          : kSvgOpen + u"<" + std::u16string(c.element) + u" " + attribute +
                                u"/></svg>");
        EXPECT_FALSE(LengthOf(loaded.Element(c.element), c.attribute).second);
    }
    // One bad item in a list leaves the whole list unset, as does a unit in the number list of
    // rotate.
    Loaded list(kSvgOpen + u"<text x=\"1 2 x\" y=\"1,,2\" rotate=\"1mm\"/></svg>");
    for (const char16_t* name : {u"x", u"y", u"rotate"})
        EXPECT_FALSE(FindAttributeByName(list.Element(u"text"), name)->IsSet()) << Utf8(name);
}

}  // namespace
