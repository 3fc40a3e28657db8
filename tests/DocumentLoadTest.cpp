// Loading documents into object trees: the load entry points, the content
// handler's tree building and the failures a caller sees.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "TempDir.h"
#include "platform/com/ComObject.h"
#include "platform/com/MemoryStream.h"
#include "services/ECoreException.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlAnyElement.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"
#include "xml/model/XmlText.h"

namespace load {

// A function-local static, built on its first call, so the descriptions below and every test share
// one namespace object whatever order initialization takes.
XmlNamespace& Ns() {
    static XmlNamespace ns(u"ld", u"urn:corekit:test:load");
    return ns;
}

// content receives both item children and text runs, because the description sends both to the
// same list, so they stay in document order. others keeps attributes no description names, such as
// q:extra.
class Item : public XmlObject {
    COREKIT_XML_CLASS(Item, XmlObject)
public:
    TXmlNonInheritableAttribute<std::int32_t> id;
    TXmlNonInheritableAttribute<WideString> label;
    XmlOtherAttributes others;
    XmlObjectList<XmlObject> content;
};

// Takes "item" children only: anything else inside is skipped (or, loaded
// with option bit 0, passed through to its known descendants).
class Note : public XmlObject {
    COREKIT_XML_CLASS(Note, XmlObject)
public:
    XmlObjectList<XmlObject> items;
};

// The overrides only record what the loader hands over: namespace declarations into prefixes, the
// source position into position, and each OnParentSet call into parentSetCalls. The tests use that
// count to tell a finished load (one call) from a failed one (none).
class Doc : public XmlObject {
    COREKIT_XML_CLASS(Doc, XmlObject)
public:
    TXmlNonInheritableAttribute<WideString> title;
    XmlObjectList<XmlObject> content;

    NamespacePrefixMap* GetNamespacePrefixes() override { return &prefixes; }
    void SetSourcePosition(const SourcePosition& at) override { position = at; }
    void OnParentSet() override { ++parentSetCalls; }

    NamespacePrefixMap prefixes;
    SourcePosition position;
    int parentSetCalls = 0;
};

// A class described after its base under the base's own local name: the
// namespace makes the later class.
class Thing : public XmlObject {
    COREKIT_XML_CLASS(Thing, XmlObject)
public:
    TXmlNonInheritableAttribute<std::int32_t> size;
};

class BetterThing : public Thing {
    COREKIT_XML_CLASS(BetterThing, Thing)
};

}  // namespace load

// Thing and BetterThing are both described under 'thing';
// DocumentLoad.TheClassDescribedLaterUnderANameWins expects the namespace to make a BetterThing.
COREKIT_DESCRIBE_XML_ELEMENT(load::Thing, load::Ns(), u"thing") {
    c.Attribute(&Thing::size, u"size");
}

// Empty body: BetterThing adds nothing of its own to the description.
COREKIT_DESCRIBE_XML_ELEMENT(load::BetterThing, load::Ns(), u"thing") {}

COREKIT_DESCRIBE_XML_ELEMENT(load::Item, load::Ns(), u"item") {
    c.Attribute(&Item::id, u"id");
    c.Attribute(&Item::label, u"label");
    c.OtherAttributes(&Item::others);
    // Children and TextChildren fill the same list, which is what lets Describe print 'text:x
    // item:2[] text:y'.
    c.Children(&Item::content, load::Ns(), {u"item"});
    c.TextChildren(&Item::content, load::Ns());
}

COREKIT_DESCRIBE_XML_ELEMENT(load::Note, load::Ns(), u"note") {
    c.Children(&Note::items, load::Ns(), {u"item"});
}

COREKIT_DESCRIBE_XML_ELEMENT(load::Doc, load::Ns(), u"doc") {
    c.Attribute(&Doc::title, u"title");
    c.Children(&Doc::content, load::Ns(), {u"item", u"note"});
    c.TextChildren(&Doc::content, load::Ns());
    // Elements the Children call does not take, such as x:other, are captured whole into content
    // and shown by Describe as any:<name>.
    c.AnyChild(&Doc::content);
}

namespace {

using load::Doc;
using load::Item;
using load::Note;
using Message = RecordingListener::Message;

// The default-namespace declaration spliced into the test documents; its length shifts the column
// numbers in the expected errors.
const std::u16string kNs = u"xmlns='urn:corekit:test:load'";

// One line per child: "text:<text>", "item:<id>[<children>]", "note[...]",
// "any:<qualified name of the captured element>".
std::string Describe(const XmlObjectList<XmlObject>& list);

// A child that matches none of these casts prints '?', so an unexpected class shows up in the
// compared string.
std::string DescribeOne(XmlObject* child) {
    if (auto* text = dynamic_cast<XmlText*>(child))
        return (text->cdataSection ? "cdata:" : "text:") + Utf8(text->text.GetText());
    if (auto* item = dynamic_cast<Item*>(child))
        return "item:" + std::to_string(item->id.GetValue()) + "[" + Describe(item->content) + "]";
    if (auto* note = dynamic_cast<Note*>(child))
        return "note[" + Describe(note->items) + "]";
    // The tag name is read from the captured DOM document, so it keeps the prefix as written, e.g.
    // 'x:other'.
    if (auto* any = dynamic_cast<XmlAnyElement*>(child)) {
        platform::com::ComPtr<platform::xml::IXMLDOMElement> element;
        any->GetCapturedDocument()->getDocumentElement(element);
        std::u16string name;
        element->getTagName(&name);
        return "any:" + Utf8(name);
    }
    return "?";
}

// Joins with single spaces. An empty list gives '', which is why a childless item prints
// 'item:2[]'.
std::string Describe(const XmlObjectList<XmlObject>& list) {
    std::string out;
    for (const auto& child : list)
        out += (out.empty() ? "" : " ") + DescribeOne(child.Get());
    return out;
}

// The text of the core error that `call` raises; empty when it raises none.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ECoreException& error) {
        return Utf8(error.GetMessageText());
    }
    return "";
}

TEST(DocumentLoad, BuildsTheTreeInDocumentOrderWithTextRuns) {
    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromString(
        (u"<doc " + kNs + u" title='T'>a<item id='1'>x<item id='2'/>y</item>b<note/>c</doc>")
            .c_str(),
        nullptr, 0);
    EXPECT_EQ(Utf8(doc->title.GetValue()), "T");
    // Elements break the text, so 'a', 'x', 'y', 'b' and 'c' each become a child of their own.
    EXPECT_EQ(Describe(doc->content), "text:a item:1[text:x item:2[] text:y] text:b note[] text:c");
    EXPECT_EQ(doc->parentSetCalls, 1) << "the root is attached after the load";
    EXPECT_EQ(doc->content[1]->GetParent(), doc.Get());
    // A string load has the source name '#text'; stream loads use '#stream', as
    // FilesUrlsAndStreams checks.
    EXPECT_EQ(Utf8(std::u16string(doc->position.sourceName.View())), "#text");
    EXPECT_EQ(doc->position.Line(), 1);
}

TEST(DocumentLoad, TheClassDescribedLaterUnderANameWins) {
    // Describing BetterThing runs Thing's description on BetterThing's type
    // information too; that must not register Thing's factory again.
    SmartPtr<XmlObject> made(load::Ns().CreateObject(nullptr, u"thing"));
    EXPECT_NE(dynamic_cast<load::BetterThing*>(made.Get()), nullptr);
}

TEST(DocumentLoad, TextSplitByTheReaderStaysOneRun) {
    // Entity and character references split a run into several callbacks;
    // a CDATA section is a run of its own.
    SmartPtr<Doc> doc(new Doc);
    // 'a', '&amp;', 'b', '&#65;' and 'c' reach the handler as separate pieces yet end as the one
    // run 'a&bAc'. The CDATA section breaks the run, so 'e' starts a new one.
    doc->LoadFromString((u"<doc " + kNs + u">a&amp;b&#65;c<![CDATA[<d>]]>e</doc>").c_str(), nullptr,
                        0);
    EXPECT_EQ(Describe(doc->content), "text:a&bAc cdata:<d> text:e");
}

TEST(DocumentLoad, CDataLineEndsAndTokenizedValuesReadAsXmlSays) {
    SmartPtr<Doc> doc(new Doc);
    // The value ' &e;  &e; ' expands to two blanks, x, four blanks, x, two blanks. Because the
    // ATTLIST makes title NMTOKENS, leading and trailing blanks go and each inner run becomes one,
    // giving 'x x'. Inside CDATA, '\r\n' and a lone '\r' both read as '\n'.
    doc->LoadFromString((u"<!DOCTYPE doc [<!ENTITY e ' x '><!ATTLIST doc title NMTOKENS "
                         u"#IMPLIED>]><doc " +
                         kNs + u" title=' &e;  &e; '>a<![CDATA[b\r\nc\rd]]></doc>")
                            .c_str(),
                        nullptr, 0);
    EXPECT_EQ(Utf8(doc->title.GetValue()), "x x");
    EXPECT_EQ(Describe(doc->content), "text:a cdata:b\nc\nd");
}

TEST(DocumentLoad, UnqualifiedDocumentsTakeTheRootsNamespace) {
    SmartPtr<Doc> doc(new Doc);
    // No xmlns at all: the unqualified root and its children are still matched to Doc and Item.
    doc->LoadFromString(u"<doc title='plain'><item id='4'/></doc>", nullptr, 0);
    EXPECT_EQ(Utf8(doc->title.GetValue()), "plain");
    EXPECT_EQ(Describe(doc->content), "item:4[]");
}

TEST(DocumentLoad, UnknownContent) {
    struct Case {
        std::u16string body;
        std::int32_t options;
        std::string expected;
    };
    const Case cases[] = {
        // The wildcard captures what no slot takes, whole.
        {u"<x:other xmlns:x='urn:elsewhere'><item id='9'/></x:other>", 0, "any:x:other"},
        // Inside a note, an unknown element is skipped with its content...
        {u"<note><unknown><item id='1'/></unknown><item id='2'/></note>", 0, "note[item:2[]]"},
        // ...or, with option bit 0, its known descendants go to the note.
        {u"<note><unknown><item id='1'/></unknown><item id='2'/></note>", 1,
         "note[item:1[] item:2[]]"},
        // Attributes nothing describes are kept by the fallback.
        {u"<item id='3' q:extra='e' xmlns:q='urn:q'/>", 0, "item:3[]"},
    };
    // Each body is wrapped in a fresh Doc with options passed to the load, so the two note cases
    // differ only by bit 0.
    for (const Case& c : cases) {
        SmartPtr<Doc> doc(new Doc);
        doc->LoadFromString((u"<doc " + kNs + u">" + c.body + u"</doc>").c_str(), nullptr,
                            c.options);
        EXPECT_EQ(Describe(doc->content), c.expected) << Utf8(c.body);
    }
    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromString(
        (u"<doc " + kNs + u"><item id='3' label='L' q:extra='e' xmlns:q='urn:q'/></doc>").c_str(),
        nullptr, 0);
    // The body holds one item and no text, so content[0] is that Item.
    const auto* item = static_cast<Item*>(doc->content[0].Get());
    EXPECT_EQ(Utf8(item->label.GetValue()), "L");
    // Only q:extra lands in others: id and label are described, and the xmlns:q declaration is not
    // kept among them.
    ASSERT_EQ(item->others.GetEntries().size(), 1u);
    EXPECT_EQ(Utf8(item->others.GetEntries()[0].qualifiedName), "q:extra");
    EXPECT_EQ(Utf8(item->others.GetEntries()[0].namespaceUri), "urn:q");
}

TEST(DocumentLoad, NamespaceDeclarationsAreRecordedOnTheRoot) {
    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromString(
        (u"<doc " + kNs + u" xmlns:p='urn:p'><item xmlns:q='urn:q' xmlns:p='urn:p'/></doc>")
            .c_str(),
        nullptr, 0);
    EXPECT_EQ(doc->prefixes, (NamespacePrefixMap{{u"p", u"urn:p"}, {u"q", u"urn:q"}}))
        << "the default declaration is not recorded; one URI twice is fine";
}

// A prefix bound again below to another URI is XML like any other: the
// elements and attributes of that scope keep their own namespace, the save
// gives that namespace a prefix of its own (one prefix never stands for two
// namespaces in what is written), and a second load and save change nothing.
TEST(DocumentLoad, APrefixBoundAgainBelowToAnotherNamespaceLoadsAndComesBack) {
    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromString((u"<doc " + kNs +
                         u" xmlns:p='urn:p'><item p:a='1'>\n<item xmlns:p='urn:other' p:a='2'/>"
                         u"</item></doc>")
                            .c_str(),
                        nullptr, 0);
    // p keeps urn:p, while the inner rebinding of p is recorded under the new prefix 'p1'. The
    // save is checked only for the URI and the ':a="2"' suffix, not for the prefix it picks.
    EXPECT_EQ(doc->prefixes, (NamespacePrefixMap{{u"p", u"urn:p"}, {u"p1", u"urn:other"}}));
    System::String first;
    doc->SaveToString(first, 0);
    const std::string saved = Utf8(std::u16string(first.View()));
    EXPECT_NE(saved.find("xmlns:p=\"urn:p\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("p:a=\"1\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("=\"urn:other\""), std::string::npos) << saved;
    EXPECT_NE(saved.find(":a=\"2\""), std::string::npos) << saved;

    SmartPtr<Doc> again(new Doc);
    // Reloading the first save and saving again must give the same text byte for byte.
    again->LoadFromString(first.View().data(), nullptr, 0);
    System::String second;
    again->SaveToString(second, 0);
    EXPECT_EQ(Utf8(std::u16string(second.View())), saved);
}

TEST(DocumentLoad, FailuresBecomeOneCoreErrorAtThePosition) {
    // Records only messages of kind 2 or lower; kind 2 is the warning kind checked below.
    ScopedListener listener(new RecordingListener([](std::int32_t kind) { return kind <= 2; }));
    struct Case {
        std::u16string text;
        std::string error;
    };
    const Case cases[] = {
        {u"<other " + kNs + u"/>", "#text (1,37):Invalid root element."},
        {u"<doc xmlns='urn:wrong'/>", "#text (1,23):Invalid root element namespace."},
        {u"<doc " + kNs + u">\n  <item id='1'>\n</doc>", "#text (3,7):"},
    };
    for (const Case& c : cases) {
        SmartPtr<Doc> doc(new Doc);
        const std::string error = ErrorOf([&] { doc->LoadFromString(c.text.c_str(), nullptr, 0); });
        // Compares a prefix only: for the first two cases that prefix is the whole message, for
        // the third just the position.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        EXPECT_EQ(doc->parentSetCalls, 0) << "a failed load does not attach the root";
    }
    // The framework's own failures are published as warnings and errors.
    const auto warning = Message{2, u"System::Exception occured, parsing will abort."};
    EXPECT_NE(std::find(listener->messages.begin(), listener->messages.end(), warning),
              listener->messages.end());
}

TEST(DocumentLoad, ObjectsMadeBeforeAFailureStayInTheTree) {
    SmartPtr<Doc> doc(new Doc);
    // The load fails at the end of input with item 2 still open.
    EXPECT_NE(ErrorOf([&] {
                  doc->LoadFromString((u"<doc " + kNs + u"><item id='1'/><item id='2'>").c_str(),
                                      nullptr, 0);
              }),
              "");
    // Both items were attached as they were read, the unclosed one included, and the failure
    // removes neither.
    EXPECT_EQ(Describe(doc->content), "item:1[] item:2[]");
}

TEST(DocumentLoad, FilesUrlsAndStreams) {
    TempDir dir;
    const std::string path =
        dir.Write("my doc.xml", "<doc xmlns='urn:corekit:test:load' title='F'/>");
    const std::u16string path16(path.begin(), path.end());
    // The space in 'my doc.xml' is written as %20 and decoded on load.
    const std::u16string url =
        u"file://" + std::u16string(dir.Path().u16string()) + u"/my%20doc.xml";

    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromFile(path16.c_str(), nullptr, 0);
    EXPECT_EQ(Utf8(doc->title.GetValue()), "F");
    SmartPtr<Doc> fromUrl(new Doc);
    fromUrl->LoadFromFile(url.c_str(), nullptr, 0);
    EXPECT_EQ(Utf8(fromUrl->title.GetValue()), "F");

    const std::string missing = dir.File("missing.xml");
    EXPECT_EQ(ErrorOf([&] {
                  doc->LoadFromFile(std::u16string(missing.begin(), missing.end()).c_str(), nullptr,
                                    0);
              }),
              "File '" + missing + "' not found.");
    // The message names the decoded path, with a real space in 'no such.xml'.
    EXPECT_EQ(ErrorOf([&] {
                  doc->LoadFromFile(
                      (u"file://" + dir.Path().u16string() + u"/no%20such.xml").c_str(), nullptr,
                      0);
              }),
              "File '" + dir.File("no such.xml") + "' not found.");
    // http: URLs pass the input check and are fetched by the reader; with
    // nobody listening the load fails with one error naming the URL.
    const std::string http =
        ErrorOf([&] { doc->LoadFromFile(u"http://127.0.0.1:9/d.svg", nullptr, 0); });
    // rfind at 0 checks that the error starts with the URL followed by the opening of its
    // position.
    EXPECT_EQ(http.rfind("http://127.0.0.1:9/d.svg (", 0), 0u) << http;
    EXPECT_NE(http.find("Cannot load 'http://127.0.0.1:9/d.svg'"), std::string::npos) << http;
    // A scheme in capitals is a path.
    EXPECT_EQ(ErrorOf([&] { doc->LoadFromFile((u"FILE://" + path16).c_str(), nullptr, 0); }),
              "File 'FILE://" + path + "' not found.");

    const std::string broken = dir.Write("broken.xml", "<doc xmlns='urn:corekit:test:load'>\n<");
    const std::string error = ErrorOf([&] {
        doc->LoadFromFile(std::u16string(broken.begin(), broken.end()).c_str(), nullptr, 0);
    });
    EXPECT_EQ(error.substr(0, broken.size() + 4), broken + " (2,") << error;

    const auto stream =
        platform::com::MemoryStream::Create("<doc xmlns='urn:corekit:test:load'>\n<item id='x'");
    EXPECT_EQ(ErrorOf([&] { doc->LoadFromStream(stream.Get(), nullptr, 0); }).substr(0, 11),
              "#stream (2,");
    const auto good = platform::com::MemoryStream::Create(
        "<doc xmlns='urn:corekit:test:load'><item id='5'/></doc>");
    SmartPtr<Doc> fromStream(new Doc);
    fromStream->LoadFromStream(good.Get(), nullptr, 0);
    EXPECT_EQ(Describe(fromStream->content), "item:5[]");
}

TEST(DocumentLoad, AnEncodingOverrideWinsOverTheDeclaredOne) {
    TempDir dir;
    // The title bytes are Latin-1 0xE9, which are not valid UTF-8 despite the declaration; passing
    // ISO-8859-1 to LoadFromFile decodes them as é.
    const std::string path = dir.Write("latin1.xml",
                                       "<?xml version='1.0' encoding='UTF-8'?><doc "
                                       "xmlns='urn:corekit:test:load' title='\xE9t\xE9'/>");
    const std::u16string path16(path.begin(), path.end());
    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromFile(path16.c_str(), u"ISO-8859-1", 0);
    EXPECT_EQ(doc->title.GetValue(), u"\u00e9t\u00e9");
}

// A stream that hands out its bytes and then fails.
class BreakingStream final : public platform::com::ComObject<platform::com::IStream> {
public:
    explicit BreakingStream(std::string bytes) : bytes_(std::move(bytes)) {}
    // Hands out up to size bytes per call until all are given, then returns E_FAIL instead of
    // reporting zero bytes. The reader therefore meets a failure, not an end of input, in the
    // middle of '<item'.
    platform::com::HResult read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
        if (at_ >= bytes_.size())
            return platform::com::E_FAIL;
        const std::size_t n = std::min<std::size_t>(size, bytes_.size() - at_);
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        // read may be null; the byte count is written only when it is not.
        if (read)
            *read = static_cast<std::uint32_t>(n);
        return platform::com::S_OK;
    }
    platform::com::HResult write(const void*, std::uint32_t, std::uint32_t*) override {
        return platform::com::E_NOTIMPL;
    }
    platform::com::HResult seek(std::int64_t, platform::com::SeekOrigin, std::uint64_t*) override {
        return platform::com::E_NOTIMPL;
    }
    // Reports the full size even after reading has begun.
    platform::com::HResult getSize(std::uint64_t* size) override {
        *size = bytes_.size();
        return platform::com::S_OK;
    }
    platform::com::HResult setSize(std::uint64_t) override { return platform::com::E_NOTIMPL; }
    platform::com::HResult commit() override { return platform::com::S_OK; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

TEST(DocumentLoad, HostileAndBrokenInputEndsInOneErrorAndTheNextLoadWorks) {
    const std::string open = "<doc xmlns='urn:corekit:test:load'>";
    std::string deep = open;
    for (int i = 0; i < 100'000; ++i)
        deep += "<item>";
    std::string wide = open + "<item";
    for (int i = 0; i < 100'000; ++i)
        wide += " a" + std::to_string(i) + "='v'";
    wide += "/></doc>";
    // 64 << 20 is 67,108,864 bytes, well past the 10,000,000-byte limit in the expected error.
    const std::string longValue = open + "<item label='" + std::string(64 << 20, 'v') + "'/></doc>";
    struct Case {
        const char* name;
        platform::com::ComPtr<platform::com::IStream> stream;
        std::string error;
    };
    // Every case is a stream load, so each error must start with '#stream ('. The empty
    // expectation for the failing stream matches any text, because find('') is 0.
    const Case cases[] = {
        {"100,000 levels", platform::com::MemoryStream::Create(deep),
         "Element nesting is deeper than 256 levels."},
        {"100,000 attributes", platform::com::MemoryStream::Create(wide),
         "An element has more than 10000 attributes."},
        {"a 64 MB value", platform::com::MemoryStream::Create(longValue),
         "is longer than 10000000 bytes, the reader's limit."},
        {"a stream that fails", new BreakingStream(open + "<item id='1'/><item"), ""},
    };
    for (const Case& c : cases) {
        SmartPtr<Doc> doc(new Doc);
        const std::string error = ErrorOf([&] { doc->LoadFromStream(c.stream.Get(), nullptr, 0); });
        EXPECT_EQ(error.rfind("#stream (", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    // A fresh load after all the failures must still build its tree normally.
    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromString((u"<doc " + kNs + u"><item id='1'/></doc>").c_str(), nullptr, 0);
    EXPECT_EQ(Describe(doc->content), "item:1[]");
}

TEST(DocumentLoad, ThrowingListeners) {
    class Throwing : public System::MessageListener {
    public:
        explicit Throwing(std::int32_t kind) : kind_(kind) {}
        // A negative kind_ throws on every message; otherwise the listener throws only on that
        // kind.
        void ReceiveMessage(std::int32_t kind, System::String) override {
            if (kind_ < 0 || kind == kind_)
                throw std::runtime_error("listener failed");
        }
        bool WantsKind(std::int32_t) override { return true; }

    private:
        std::int32_t kind_;
    };
    const std::u16string wrongRoot = u"<other " + kNs + u"/>";
    {
        // A listener that fails on warnings: logging publishes its fallback
        // instead, and the load ends with its own error.
        const SmartPtr<Throwing> listener(new Throwing(2));
        System::AddMessageListener(listener.Get());
        SmartPtr<Doc> doc(new Doc);
        const std::string error =
            ErrorOf([&] { doc->LoadFromString(wrongRoot.c_str(), nullptr, 0); });
        System::RemoveMessageListener(listener.Get());
        // The listener's throw on the warning does not replace the load's own error.
        EXPECT_EQ(error, "#text (1,37):Invalid root element.");
    }
    {
        // A listener that fails on everything fails each raise that
        // publishes to it: the failure inside the parse is an unknown one,
        // so the load's error carries no message; nothing crosses the
        // reader, and the next load works.
        const SmartPtr<Throwing> listener(new Throwing(-1));
        System::AddMessageListener(listener.Get());
        SmartPtr<Doc> doc(new Doc);
        const std::string error =
            ErrorOf([&] { doc->LoadFromString(wrongRoot.c_str(), nullptr, 0); });
        System::RemoveMessageListener(listener.Get());
        // Position (0,0) and no message: the failure reached the load as an unknown one.
        EXPECT_EQ(error, "#text (0,0):");
    }
    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromString((u"<doc " + kNs + u"/>").c_str(), nullptr, 0);
    // One OnParentSet call shows that the failed loads left nothing behind that stops the root
    // from being attached.
    EXPECT_EQ(doc->parentSetCalls, 1);
}

TEST(DocumentLoad, InnerXmlChecksTheObjectsOwnTypeAndKeepsItsParent) {
    SmartPtr<Doc> doc(new Doc);
    doc->LoadFromString((u"<doc " + kNs + u"><item id='1'/></doc>").c_str(), nullptr, 0);
    auto* item = static_cast<Item*>(doc->content[0].Get());
    // The inner document's root must be an item, the object's own type; its attributes and
    // children are loaded into this item in place.
    item->LoadInnerXml((u"<item " + kNs + u" label='inner'>t<item id='7'/></item>").c_str());
    EXPECT_EQ(Utf8(item->label.GetValue()), "inner");
    EXPECT_EQ(Describe(item->content), "text:t item:7[]");
    // The item stays attached to doc.
    EXPECT_EQ(item->GetParent(), doc.Get());
    // A doc root is refused for an item, with the same error a wrong root gives in a full load.
    EXPECT_EQ(ErrorOf([&] { item->LoadInnerXml((u"<doc " + kNs + u"/>").c_str()); }),
              "#text (1,35):Invalid root element.");
}

}  // namespace
