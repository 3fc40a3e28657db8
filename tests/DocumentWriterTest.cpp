// Writing documents: the text SaveToString, GetXml, SaveToFile and
// SaveToStream produce for trees built by hand, the namespace declarations
// each element carries, and how failed saves end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "TempDir.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/FileStream.h"
#include "platform/com/MemoryStream.h"
#include "services/ECoreException.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlAnyElement.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"
#include "xml/model/XmlText.h"

namespace {

using platform::com::ComPtr;
using platform::com::HResult;

// --- namespaces of this test ------------------------------------------------

constexpr const char16_t* kWriterUri = u"urn:corekit:test:writer";
// Item's note attribute lives in this namespace rather than the element's, so each item that sets
// note is expected to carry its own xmlns:n declaration unless the root already declares it.
constexpr const char16_t* kNoteUri = u"urn:corekit:test:note";

// Prefix "w" for most classes of this file, so saved roots start with "<w:doc" followed by
// kWriterDeclaration; as a function-local static it is built on the first call and every later
// call returns the same object.
XmlNamespace& WriterNamespace() {
    static XmlNamespace ns(u"w", kWriterUri);
    return ns;
}
XmlNamespace& NoteNamespace() {
    static XmlNamespace ns(u"n", kNoteUri);
    return ns;
}
// Reached in the tests only through Doc's prefix map, where the root declares it once and the
// mapped elements below then need no declaration of their own.
XmlNamespace& MappedNamespace() {
    static XmlNamespace ns(u"p", u"urn:corekit:test:mapped");
    return ns;
}
// Two namespaces with the prefixes of the ones above.
XmlNamespace& RivalNamespace() {
    // Shares "w" with WriterNamespace, so inside a w:doc the writer is expected to give its
    // elements the numbered prefix w1 instead.
    static XmlNamespace ns(u"w", u"urn:corekit:test:rival");
    return ns;
}
XmlNamespace& RivalNoteNamespace() {
    // Shares "n" with NoteNamespace; once a box has bound "n" to this URI, a note attribute below
    // it is expected to be written as n1:note.
    static XmlNamespace ns(u"n", u"urn:corekit:test:rival-note");
    return ns;
}
// Two namespaces without prefix.
XmlNamespace& PlainNamespace() {
    // An empty prefix: elements of this namespace are written unprefixed under a default xmlns
    // declaration.
    static XmlNamespace ns(u"", u"urn:corekit:test:plain");
    return ns;
}
XmlNamespace& OtherPlainNamespace() {
    // A second default namespace, used to check that xmlns is declared again wherever the default
    // changes and again when it changes back.
    static XmlNamespace ns(u"", u"urn:corekit:test:plain:other");
    return ns;
}

// --- classes of this test -----------------------------------------------------

class Border : public XmlObject {
    COREKIT_XML_CLASS(Border, XmlObject)
public:
    // A plain int32 attribute reached two groups deep (Item.look.border); it is expected to come
    // out unprefixed as thick after color.
    TXmlNonInheritableAttribute<std::int32_t> thick;
};

// An attribute group with a group inside.
class Look : public XmlObject {
    COREKIT_XML_CLASS(Look, XmlObject)
public:
    // Described as inherited, so an inherited attribute can sit inside a group as well as directly
    // on an element.
    TXmlAttribute<WideString> color;
    XmlAttributeGroup<Border> border;
};

// Carries every kind of attribute the writer handles, written in a fixed order: its own (size,
// label, note) in description order, then the look group's color and thick, then the kept others
// in the order they were added. content takes child elements, text runs and captured elements into
// a single list, so their mixed order survives a save.
class Item : public XmlObject {
    COREKIT_XML_CLASS(Item, XmlObject)
public:
    // Written only when set on this item itself, even when the set value equals the one it would
    // inherit.
    TXmlAttribute<std::int32_t> size;  // inherited
    TXmlNonInheritableAttribute<WideString> label;
    TXmlNonInheritableAttribute<WideString> note;  // "n:note"
    XmlAttributeGroup<Look> look;
    // Each entry added here is given as namespace URI, local name, qualified name and value; the
    // writer reuses the prefix from the qualified name unless the document binds it to another
    // URI.
    XmlOtherAttributes others;
    XmlObjectList<XmlObject> content;  // elements and text runs
};

// Its description adds nothing, yet the tests expect it written as w:head with Item's label, so it
// keeps the attributes and children of Item's description.
class Head : public Item {
    COREKIT_XML_CLASS(Head, Item)
};

// Never written, nor anything below it.
class Draft : public Item {
    COREKIT_XML_CLASS(Draft, Item)
public:
    // Returning false drops this element and all its content from the output; the
    // ChildrenComeMemberByMember test expects no trace of the draft.
    bool IsWritable() const override { return false; }
};

// A document class: its heads are described after its items.
class Doc : public XmlObject {
    // The root of most tests. Making it its own document and giving it a prefix map lets the
    // writer declare the map's namespaces on the root element.
    COREKIT_XML_CLASS(Doc, XmlObject)
public:
    // The default 3 comes from the description; items with no size of their own inherit 5 once it
    // is set, so none of them write size.
    TXmlAttribute<std::int32_t> size;               // inherited by the items, default 3
    // Its namespace is the element's, yet the test expects kind written without a prefix.
    TXmlNonInheritableAttribute<WideString> kind;   // "w:kind", the element's prefix
    // In the framework namespace: left out by SaveToString, SaveToFile and SaveToStream, and
    // written only by GetXml.
    TXmlNonInheritableAttribute<WideString> stamp;  // the framework's namespace
    // Although declared before items, heads is described after them, so every head is written
    // after every item, whatever order they were made in.
    XmlObjectList<Item> heads;
    XmlObjectList<XmlObject> items;

    XmlObject* GetDocument() override { return this; }
    // The writer is expected to declare these bindings on the root, sorted by prefix, after the
    // element's own w binding, which is not repeated.
    NamespacePrefixMap* GetNamespacePrefixes() override { return &prefixes; }
    NamespacePrefixMap prefixes;
};

class Mapped : public XmlObject {
    COREKIT_XML_CLASS(Mapped, XmlObject)
};

// Elements of namespaces whose prefixes other namespaces use too.
class Rival : public XmlObject {
    COREKIT_XML_CLASS(Rival, XmlObject)
public:
    XmlObjectList<XmlObject> content;
};
class RivalNote : public XmlObject {
    COREKIT_XML_CLASS(RivalNote, XmlObject)
public:
    XmlObjectList<XmlObject> content;
};
class Plain : public XmlObject {
    COREKIT_XML_CLASS(Plain, XmlObject)
public:
    TXmlNonInheritableAttribute<WideString> label;
    XmlObjectList<XmlObject> content;
};
class OtherPlain : public XmlObject {
    COREKIT_XML_CLASS(OtherPlain, XmlObject)
public:
    XmlObjectList<XmlObject> content;
};

COREKIT_DESCRIBE_XML_GROUP(Border, WriterNamespace()) {
    c.Attribute(&Border::thick, u"thick");
}
COREKIT_DESCRIBE_XML_GROUP(Look, WriterNamespace()) {
    // Inherited inside a group, so an item's look can take its color from an enclosing element
    // that sets it.
    c.Attribute(&Look::color, u"color").Inherited();
    c.Group(&Look::border, u"border");
}
COREKIT_DESCRIBE_XML_ELEMENT(Item, WriterNamespace(), u"item") {
    // Inherited: an unset item takes its parent's size, so the writer leaves the attribute out.
    c.Attribute(&Item::size, u"size").Inherited();
    c.Attribute(&Item::label, u"label");
    // Puts the attribute in the note namespace; the item then has to declare "n" itself unless an
    // ancestor already binds it.
    c.Attribute(&Item::note, u"note").Namespace(NoteNamespace());
    c.Group(&Item::look, u"look");
    c.OtherAttributes(&Item::others);
    // Element, text and any children all land in the same content list, which keeps their
    // interleaving, e.g. "Hello ", an item, " bye" come back in that order.
    c.Children(&Item::content, WriterNamespace(), {u"item", u"head"});
    c.TextChildren(&Item::content, WriterNamespace());
    c.AnyChild(&Item::content);
}
COREKIT_DESCRIBE_XML_ELEMENT(Head, WriterNamespace(), u"head") {}
COREKIT_DESCRIBE_XML_ELEMENT(Draft, WriterNamespace(), u"draft") {}
COREKIT_DESCRIBE_XML_ELEMENT(Doc, WriterNamespace(), u"doc") {
    // The default gives a value to a root nobody has set; the tests only check what is written
    // once size is set to 5.
    c.Attribute(&Doc::size, u"size").Inherited().Default(3);
    c.Attribute(&Doc::kind, u"kind").Namespace(WriterNamespace());
    // Written with the prefix xcr and the URI urn:corekit:framework, as GetXml's expected text
    // shows.
    c.Attribute(&Doc::stamp, u"stamp").Namespace(XmlNamespace::Framework());
    // The AnyChild on items is what lets Mapped, Rival, RivalNote and captured elements sit in a
    // Doc; unknown elements go into items, never into heads.
    c.Children(&Doc::items, WriterNamespace(), {u"item", u"draft"});
    c.AnyChild(&Doc::items);
    c.Children(&Doc::heads, WriterNamespace(), {u"head"});
}
COREKIT_DESCRIBE_XML_ELEMENT(Mapped, MappedNamespace(), u"mapped") {}
COREKIT_DESCRIBE_XML_ELEMENT(Rival, RivalNamespace(), u"rival") {
    c.AnyChild(&Rival::content);
}
// The element is named "box", not after the class, so the RivalNote tests look for n:box.
COREKIT_DESCRIBE_XML_ELEMENT(RivalNote, RivalNoteNamespace(), u"box") {
    c.AnyChild(&RivalNote::content);
}
COREKIT_DESCRIBE_XML_ELEMENT(Plain, PlainNamespace(), u"plain") {
    c.Attribute(&Plain::label, u"label");
    c.AnyChild(&Plain::content);
}
COREKIT_DESCRIBE_XML_ELEMENT(OtherPlain, OtherPlainNamespace(), u"other") {
    c.AnyChild(&OtherPlain::content);
}

// --- helpers -------------------------------------------------------------------

const std::u16string kWriterDeclaration = u"xmlns:w=\"urn:corekit:test:writer\"";
// Only GetXml, SaveToFile and SaveToStream begin with this line; SaveToString never does.
const std::u16string kXmlDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Wraps the child in the list's own SmartPtr child type and returns it typed as T, so a caller can
// keep setting members after the child is already in the tree.
template <class T, class List>
T* Add(List& list, T* child) {
    list.Append(SmartPtr<typename List::ChildType>(child));
    return child;
}

// An empty text is allowed and writes nothing, as the second TextObjects case expects.
XmlText* Text(XmlObjectList<XmlObject>& list, std::u16string_view text) {
    XmlText* run = Add(list, new XmlText);
    run->text = text;
    return run;
}

// Works on any list whose child type accepts an Item*: items, heads, or an item's content.
template <class List>
Item* Labelled(List& list, const char16_t* label) {
    Item* item = Add(list, new Item);
    item->label.SetValue(label);
    return item;
}

// Every save here first calls SetParent(nullptr) on the root. In options, bit 1 turns on
// indentation and the other bits are ignored, so 2 saves flat.
std::u16string SaveToString(XmlObject& root, std::int32_t options = 0) {
    root.SetParent(nullptr);
    System::String text;
    root.SaveToString(text, options);
    return std::u16string(text.View());
}

// Differs from SaveToString: GetXml indents, prepends kXmlDeclaration and also writes framework
// attributes.
std::u16string GetXml(XmlObject& root) {
    root.SetParent(nullptr);
    System::String text;
    root.GetXml(text);
    return std::u16string(text.View());
}

// attributes must start with a space, e.g. Element(u" size=\"5\"", u"") gives "<w:doc
// xmlns:w=\"urn:corekit:test:writer\" size=\"5\"></w:doc>". An empty content still gives an end
// tag, so roots the writer closes with "/>" are spelled out in full.
std::u16string Element(const std::u16string& attributes, const std::u16string& content) {
    return u"<w:doc " + kWriterDeclaration + attributes + u">" + content + u"</w:doc>";
}

// Binary mode keeps the bytes exactly as written, with no newline translation; a missing file
// reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps only the low byte of each UTF-16 unit, so the result is exact only for ASCII text.
std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// Every file below the folder with its contents.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        files[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<folder>";
    }
    return files;
}

template <class Call>
std::u16string ErrorOf(Call call) {
    try {
        call();
    } catch (const ECoreException& e) {
        return e.GetMessageText();
    }
    ADD_FAILURE() << "no core error";
    return {};
}

// A stream whose writes fail with one code, described or not.
class RefusingStream final : public platform::com::ComObject<platform::com::IStream> {
public:
    RefusingStream(HResult code, std::u16string description)
        : code_(code), description_(std::move(description)) {}
    HResult read(void*, std::uint32_t, std::uint32_t* read) override {
        if (read)
            *read = 0;
        return platform::com::S_OK;
    }
    // The description is set on every failing write, not once, so whichever write the save does
    // first sees it.
    HResult write(const void*, std::uint32_t, std::uint32_t*) override {
        if (!description_.empty())
            platform::com::SetErrorInfo(code_, description_);
        return code_;
    }
    HResult seek(std::int64_t, platform::com::SeekOrigin, std::uint64_t*) override {
        return platform::com::S_OK;
    }
    HResult getSize(std::uint64_t* size) override {
        *size = 0;
        return platform::com::S_OK;
    }
    HResult setSize(std::uint64_t) override { return platform::com::S_OK; }
    HResult commit() override { return platform::com::S_OK; }

private:
    HResult code_;
    std::u16string description_;
};

// Captures <c:shape xmlns:c="urn:cap" c:kind="round">1 < 2<c:dot/></c:shape>
// the way the loader feeds an any element.
XmlAnyElement* Captured(XmlObjectList<XmlObject>& list, std::u16string_view text = u"1 < 2") {
    XmlAnyElement* any = Add(list, new XmlAnyElement);
    auto attributes = CreateSaxAttributes();
    attributes->addAttribute(u"", u"", u"xmlns:c", u"", u"urn:cap");
    attributes->addAttribute(u"urn:cap", u"kind", u"c:kind", u"", u"round");
    // The attributes object is queried for ISAXAttributes because StartElement takes that
    // interface; a failed query fails the test.
    ComPtr<platform::xml::ISAXAttributes> list2;
    EXPECT_TRUE(platform::com::Succeeded(attributes.As(list2)));
    any->StartElement(u"urn:cap", u"shape", u"c:shape", list2.Get());
    any->Characters(text);
    // An element without attributes gets nullptr instead of an empty list.
    any->StartElement(u"urn:cap", u"dot", u"c:dot", nullptr);
    any->EndElement(u"urn:cap", u"dot", u"c:dot");
    any->EndElement(u"urn:cap", u"shape", u"c:shape");
    return any;
}

// --- attributes ----------------------------------------------------------------

TEST(DocumentWriter, WritesSetAttributesOnlyOwnThenGroupsThenKept) {
    SmartPtr<Doc> doc = new Doc;
    doc->size.SetValue(5);
    Add(doc->items, new Item);  // inherits size 5: nothing written
    Item* full = Labelled(doc->items, u"x");
    full->size.SetValue(5);  // the same value as inherited, but set
    full->note.SetValue(u"n1");
    full->look->border->thick.SetValue(2);
    full->look->color.SetValue(u"red");
    full->others.Add({kWriterUri, u"extra", u"extra", u"one"});
    Item* second = Labelled(doc->items, u"y");
    second->note.SetValue(u"n2");
    // The first item sets nothing and inherits 5, so it writes no attributes at all. The second
    // writes size, label, then xmlns:n just before n:note, then color and thick from the groups,
    // then the kept extra.
    EXPECT_EQ(SaveToString(*doc),
              Element(u" size=\"5\"",
                      u"<w:item/>"
                      u"<w:item size=\"5\" label=\"x\" xmlns:n=\"urn:corekit:test:note\" "
                      u"n:note=\"n1\" color=\"red\" thick=\"2\" extra=\"one\"/>"
                      u"<w:item label=\"y\" xmlns:n=\"urn:corekit:test:note\" n:note=\"n2\"/>"));
}

TEST(DocumentWriter, AnAttributeWithTheElementsPrefixIsWrittenWithoutIt) {
    SmartPtr<Doc> doc = new Doc;
    doc->kind.SetValue(u"report & more");
    // The ampersand is escaped; Element is not used here because a root without children closes
    // with "/>".
    EXPECT_EQ(SaveToString(*doc),
              u"<w:doc " + kWriterDeclaration + u" kind=\"report &amp; more\"/>");
}

TEST(DocumentWriter, FrameworkAttributesAreWrittenOnlyByGetXml) {
    SmartPtr<Doc> doc = new Doc;
    doc->stamp.SetValue(u"s");
    Item* item = Add(doc->items, new Item);
    item->others.Add({kFrameworkNamespaceUri, u"hint", u"xcr:hint", u"h"});
    // Both framework attributes, the root's stamp and the item's kept xcr:hint, are dropped, and
    // no xcr declaration is written.
    EXPECT_EQ(SaveToString(*doc), Element(u"", u"<w:item/>"));
    // GetXml declares xmlns:xcr once on the root, after the writer binding, and the item uses it.
    EXPECT_EQ(GetXml(*doc), kXmlDeclaration + u"<w:doc " + kWriterDeclaration +
                                u" xmlns:xcr=\"urn:corekit:framework\" xcr:stamp=\"s\">\n"
                                u"  <w:item xcr:hint=\"h\"/>\n"
                                u"</w:doc>");

    TempDir dir;
    const std::string path = dir.File("doc.xml");
    // A null encoding gives UTF-8 with the declaration; options 0 keeps the content flat, with no
    // framework attributes.
    doc->SaveToFile(U16(path).c_str(), nullptr, 0);
    const std::string plain =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Narrow(Element(u"", u"<w:item/>"));
    EXPECT_EQ(ReadFile(path), plain);
    const auto stream = platform::com::MemoryStream::Create();
    doc->SaveToStream(stream.Get(), nullptr, 0);
    EXPECT_EQ(stream->Contents(), plain);
}

TEST(DocumentWriter, KeptAttributesComeBackWithTheirNamespaces) {
    SmartPtr<Doc> doc = new Doc;
    Item* item = Labelled(doc->items, u"l");
    item->look->color.SetValue(u"c");
    item->others.Add({kWriterUri, u"extra", u"extra", u"one"});  // unprefixed: no namespace
    item->others.Add({u"urn:k", u"mark", u"k:mark", u"two"});
    item->others.Add({u"http://www.w3.org/XML/1998/namespace", u"lang", u"xml:lang", u"en"});
    item->others.Add({kWriterUri, u"same", u"w:same", u"3"});  // the element's own binding
    // Met as "w:flag" in a document where "w" meant another namespace.
    item->others.Add({u"urn:elsewhere", u"flag", u"w:flag", u"1"});
    item->others.Add({u"urn:k", u"more", u"k:more", u"three"});
    // extra stays unprefixed, and k is declared once, just before its first use, then reused by
    // k:more. The xml prefix is never declared, and w:same uses the element's own w. urn:elsewhere
    // cannot take w, so it gets w1 declared next to it.
    EXPECT_EQ(SaveToString(*doc),
              Element(u"",
                      u"<w:item label=\"l\" color=\"c\" extra=\"one\" xmlns:k=\"urn:k\" "
                      u"k:mark=\"two\" xml:lang=\"en\" w:same=\"3\" "
                      u"xmlns:w1=\"urn:elsewhere\" w1:flag=\"1\" k:more=\"three\"/>"));
}

// --- namespaces ----------------------------------------------------------------

TEST(DocumentWriter, TheDefaultNamespaceIsDeclaredOnceForElementsWithoutPrefix) {
    SmartPtr<Plain> root = new Plain;
    root->label.SetValue(u"top");
    Plain* child = Add(root->content, new Plain);
    Add(child->content, new Plain);
    // The default namespace is declared only on the root, before label; the nested plains inherit
    // it.
    EXPECT_EQ(SaveToString(*root),
              u"<plain xmlns=\"urn:corekit:test:plain\" label=\"top\"><plain><plain/></plain>"
              u"</plain>");
}

TEST(DocumentWriter, ThePrefixMapOfTheRootIsDeclaredThereInPrefixOrder) {
    SmartPtr<Doc> doc = new Doc;
    // Listed as q, p, w, n but expected as n, p, q after the element's own w, which is not
    // declared again.
    doc->prefixes = {
        {u"q", u"urn:q"}, {u"p", u"urn:corekit:test:mapped"}, {u"w", kWriterUri}, {u"n", kNoteUri}};
    Add(doc->items, new Mapped);
    Item* item = Add(doc->items, new Item);
    item->note.SetValue(u"x");
    Add(item->content, new Mapped);
    // Because the root declares n and p, neither the mapped elements nor the item's note need a
    // declaration of their own.
    EXPECT_EQ(SaveToString(*doc),
              Element(u" xmlns:n=\"urn:corekit:test:note\" xmlns:p=\"urn:corekit:test:mapped\" "
                      u"xmlns:q=\"urn:q\"",
                      u"<p:mapped/><w:item n:note=\"x\"><p:mapped/></w:item>"));
}

// An element or attribute whose prefix the document binds to another
// namespace takes a numbered prefix (or one bound to its namespace
// already): a prefix names one namespace in a whole document, or the saved
// text would not load. The default namespace is declared again where it
// changes. The saved text loads, and saves to itself from then on.
TEST(DocumentWriter, APrefixBoundToAnotherNamespaceIsNotBoundAgain) {
    const struct {
        const char* name;
        std::function<SmartPtr<XmlObject>()> build;
        std::u16string expected;
    } cases[] = {
        {"prefixed element",
         [] {
             SmartPtr<Doc> doc = new Doc;
             Rival* rival = Add(doc->items, new Rival);
             Labelled(rival->content, u"inside");
             Labelled(doc->items, u"after");
             Add(doc->items, new Rival);
             return SmartPtr<XmlObject>(doc.Get());
         },
         Element(u"",
                 u"<w1:rival xmlns:w1=\"urn:corekit:test:rival\"><w:item label=\"inside\"/>"
                 u"</w1:rival><w:item label=\"after\"/>"
                 u"<w1:rival xmlns:w1=\"urn:corekit:test:rival\"/>")},
        {"element without prefix",
         [] {
             SmartPtr<Plain> root = new Plain;
             OtherPlain* other = Add(root->content, new OtherPlain);
             Add(other->content, new Plain);
             Add(other->content, new OtherPlain);
             Add(root->content, new Plain);
             return SmartPtr<XmlObject>(root.Get());
         },
         u"<plain xmlns=\"urn:corekit:test:plain\"><other xmlns=\"urn:corekit:test:plain:other\">"
         u"<plain xmlns=\"urn:corekit:test:plain\"/><other/></other><plain/></plain>"},
        {"qualified attribute",
         [] {
             SmartPtr<Doc> doc = new Doc;
             RivalNote* box = Add(doc->items, new RivalNote);
             Labelled(box->content, u"inside")->note.SetValue(u"a");
             Add(box->content, new RivalNote);
             Labelled(doc->items, u"after")->note.SetValue(u"b");
             return SmartPtr<XmlObject>(doc.Get());
         },
         Element(u"",
                 u"<n:box xmlns:n=\"urn:corekit:test:rival-note\">"
                 u"<w:item label=\"inside\" xmlns:n1=\"urn:corekit:test:note\" n1:note=\"a\"/>"
                 u"<n:box/></n:box>"
                 u"<w:item label=\"after\" xmlns:n1=\"urn:corekit:test:note\" n1:note=\"b\"/>")},
        {"kept attribute",
         [] {
             SmartPtr<Doc> doc = new Doc;
             Add(doc->items, new RivalNote);
             Labelled(doc->items, u"k")->others.Add({u"urn:k", u"mark", u"n:mark", u"1"});
             return SmartPtr<XmlObject>(doc.Get());
         },
         Element(u"",
                 u"<n:box xmlns:n=\"urn:corekit:test:rival-note\"/>"
                 u"<w:item label=\"k\" xmlns:n1=\"urn:k\" n1:mark=\"1\"/>")},
    };
    // Each case must save to its expected text, then load and save twice. The first round's save
    // may differ from the expected text, but the second round must reproduce the first.
    for (const auto& c : cases) {
        SmartPtr<XmlObject> root = c.build();
        const std::u16string saved = SaveToString(*root);
        EXPECT_EQ(saved, c.expected) << c.name;
        // Load, save, load, save: the two saved texts are the same.
        std::u16string again = saved;
        std::u16string previous;
        // Round 0 loads the expected text and saves it as again; round 1 loads that, sets previous
        // to it and saves again, so the final check compares the second resave with the first.
        for (int round = 0; round < 2; ++round) {
            // A root built as Plain is reloaded into a Plain; every other root is a Doc.
            SmartPtr<XmlObject> empty = dynamic_cast<Plain*>(root.Get())
                                            ? SmartPtr<XmlObject>(new Plain)
                                            : SmartPtr<XmlObject>(new Doc);
            try {
                empty->LoadFromString(again.c_str(), nullptr, 0);
            } catch (const ECoreException& e) {
                ADD_FAILURE() << c.name << ": " << Narrow(e.GetMessageText());
                break;
            }
            previous = std::move(again);
            again = SaveToString(*empty);
        }
        EXPECT_EQ(again, previous) << c.name;
    }
}

// --- children and content --------------------------------------------------------

TEST(DocumentWriter, ChildrenComeMemberByMemberInListOrder) {
    SmartPtr<Doc> doc = new Doc;
    Labelled(doc->heads, u"h1");  // heads: first made, described last
    Labelled(doc->items, u"i1");
    Add(doc->items, new Draft)->label.SetValue(u"draft");
    Add(doc->heads, new Head)->label.SetValue(u"h2");
    Labelled(doc->items, u"i2");
    // Draft is missing. The items come before the heads, and inside heads, h1, an Item, is written
    // as w:item before the Head h2 as w:head.
    EXPECT_EQ(SaveToString(*doc), Element(u"",
                                          u"<w:item label=\"i1\"/><w:item label=\"i2\"/>"
                                          u"<w:item label=\"h1\"/><w:head label=\"h2\"/>"));
}

TEST(DocumentWriter, TextObjectsAreBareCharacterDataBetweenTheirSiblings) {
    const struct {
        std::u16string before, after, expected;
    } cases[] = {
        {u"Hello ", u" & bye", u"<w:item>Hello <w:item label=\"in\"/> &amp; bye</w:item>"},
        {u"", u"", u"<w:item><w:item label=\"in\"/></w:item>"},
    };
    for (const auto& c : cases) {
        SmartPtr<Doc> doc = new Doc;
        Item* item = Add(doc->items, new Item);
        Text(item->content, c.before);
        Labelled(item->content, u"in");
        Text(item->content, c.after);
        EXPECT_EQ(SaveToString(*doc), Element(u"", c.expected)) << Narrow(c.before);
    }
}

TEST(DocumentWriter, CapturedContentIsReplayedWithItsDeclarationsAndNoSecondXmlDeclaration) {
    SmartPtr<Doc> doc = new Doc;
    Captured(doc->items);
    Labelled(doc->items, u"after");
    const std::u16string shape =
        u"<c:shape xmlns:c=\"urn:cap\" c:kind=\"round\">1 &lt; 2<c:dot/></c:shape>";
    // The captured shape comes back with its own xmlns:c, its escaped text and its child, and
    // without any XML declaration of its own.
    EXPECT_EQ(SaveToString(*doc), Element(u"", shape + u"<w:item label=\"after\"/>"));
    // When indented, the captured element stays on one line as a single unit.
    EXPECT_EQ(GetXml(*doc), kXmlDeclaration + u"<w:doc " + kWriterDeclaration + u">\n  " + shape +
                                u"\n  <w:item label=\"after\"/>\n</w:doc>");
    // An any element that captured nothing writes nothing.
    Add(doc->items, new XmlAnyElement);
    EXPECT_EQ(SaveToString(*doc), Element(u"", shape + u"<w:item label=\"after\"/>"));
}

TEST(DocumentWriter, ALoadedDocumentIsSavedWithWhatItHeld) {
    SmartPtr<Doc> doc = new Doc;
    doc->LoadFromString(
        u"<w:doc xmlns:w='urn:corekit:test:writer' xmlns:n='urn:corekit:test:note' size='5'>"
        u"<w:item label='a' n:note='x' xmlns:k='urn:k' k:mark='m' plain='p'>Hello <w:item/> bye"
        u"<c:shape xmlns:c='urn:cap' c:kind='round'>1 &lt; 2<c:dot/></c:shape></w:item>"
        u"</w:doc>",
        nullptr, 0);
    // Every declaration the document made sits on the root now.
    const std::u16string saved =
        u"<w:doc xmlns:w=\"urn:corekit:test:writer\" xmlns:k=\"urn:k\" "
        u"xmlns:n=\"urn:corekit:test:note\" size=\"5\">"
        u"<w:item label=\"a\" n:note=\"x\" k:mark=\"m\" plain=\"p\">Hello <w:item/> bye"
        u"<c:shape xmlns:c=\"urn:cap\" c:kind=\"round\">1 &lt; 2<c:dot/></c:shape></w:item>"
        u"</w:doc>";
    EXPECT_EQ(SaveToString(*doc), saved);
    SmartPtr<Doc> again = new Doc;
    again->LoadFromString(saved.c_str(), nullptr, 0);
    EXPECT_EQ(SaveToString(*again), saved);
}

// --- entry points ------------------------------------------------------------------

TEST(DocumentWriter, OptionsIndentAndOnlyGetXmlKeepsTheDeclaration) {
    SmartPtr<Doc> doc = new Doc;
    Labelled(Labelled(doc->items, u"a")->content, u"b");
    const std::u16string flat = Element(u"", u"<w:item label=\"a\"><w:item label=\"b\"/></w:item>");
    const std::u16string indented = u"<w:doc " + kWriterDeclaration +
                                    u">\n  <w:item label=\"a\">\n    <w:item label=\"b\"/>\n"
                                    u"  </w:item>\n</w:doc>";
    EXPECT_EQ(SaveToString(*doc, 0), flat);
    EXPECT_EQ(SaveToString(*doc, 1), indented);
    EXPECT_EQ(SaveToString(*doc, 2), flat);  // other bits are not looked at
    EXPECT_EQ(GetXml(*doc), kXmlDeclaration + indented);
}

TEST(DocumentWriter, SaveToStreamWritesTheBytesOfTheEncoding) {
    SmartPtr<Doc> doc = new Doc;
    doc->kind.SetValue(u"caf\u00e9");
    doc->SetParent(nullptr);
    const auto stream = platform::com::MemoryStream::Create();
    // Options 1 but no children, so the root fits on a line; é is the single byte E9, and the
    // declaration names the encoding that was asked for.
    doc->SaveToStream(stream.Get(), u"ISO-8859-1", 1);
    EXPECT_EQ(stream->Contents(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<w:doc " +
                                      Narrow(kWriterDeclaration) + " kind=\"caf\xE9\"/>");
}

TEST(DocumentWriter, SaveToFileReplacesTheFile) {
    TempDir dir;
    const std::string path = dir.Write("doc.xml", "old contents");
    SmartPtr<Doc> doc = new Doc;
    Labelled(doc->items, u"a");
    doc->SetParent(nullptr);
    doc->SaveToFile(U16(path).c_str(), u"UTF-8", 1);
    // Only doc.xml remains, now holding the new text: nothing temporary is left behind.
    EXPECT_EQ(
        Snapshot(dir.Path()),
        (std::map<std::string, std::string>{
            {"doc.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:doc " +
                            Narrow(kWriterDeclaration) + ">\n  <w:item label=\"a\"/>\n</w:doc>"}}));
}

// A failed save leaves every file as it was and nothing new behind.
TEST(DocumentWriter, AFailedSaveToFileLeavesTheOldFile) {
    const std::u16string unwritable =
        u"The text contains U+0001, a character that XML cannot represent.";
    // Declared outside the cases so the writer-denying stream stays open while the save runs; it
    // is reset after each case.
    ComPtr<platform::com::IStream> holder;
    const struct {
        const char* name;
        std::function<std::string(const TempDir&)> target;
        bool unwritableText;
    } cases[] = {
        {"a character XML cannot carry, after a first block went out",
         [](const TempDir& dir) { return dir.File("doc.xml"); }, true},
        {"a missing folder", [](const TempDir& dir) { return dir.File("missing/doc.xml"); }, false},
        {"a folder", [](const TempDir& dir) { return dir.File("folder"); }, false},
        {"a file another writer holds",
         [&holder](const TempDir& dir) {
             const std::string path = dir.File("doc.xml");
             EXPECT_EQ(
                 platform::com::FileStream::Open(U16(path), platform::com::FileAccess::kWrite,
                                                 platform::com::FileDisposition::kOpenAlways,
                                                 platform::com::FileShare::kDenyWrite, holder),
                 platform::com::S_OK);
             return path;
         },
         false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("doc.xml", "old contents");
        // Every case makes the folder, so the "a folder" case targets an existing directory.
        std::filesystem::create_directory(dir.Path() / "folder");
        const std::string target = c.target(dir);
        const auto before = Snapshot(dir.Path());

        SmartPtr<Doc> doc = new Doc;
        Item* item = Labelled(doc->items, u"a");
        if (c.unwritableText) {
            // The run is longer than one block, so the failure comes after output has already gone
            // out, and the old file must still survive.
            Text(item->content, std::u16string(40000, u'x'));  // more than one block
            Text(item->content, u"\u0001");
        }
        doc->SetParent(nullptr);
        // A file that cannot be written is named, with the reason.
        const std::u16string expected =
            c.unwritableText ? unwritable : u"Error writing file '" + U16(target) + u"': ";
        const std::u16string error =
            ErrorOf([&] { doc->SaveToFile(U16(target).c_str(), nullptr, 0); });
        EXPECT_EQ(error.substr(0, expected.size()), expected) << c.name;
        if (!c.unwritableText) {
            // At least two characters past the prefix, so the reason is not empty.
            EXPECT_GT(error.size(), expected.size() + 1) << c.name;
        }
        // A failed save leaves the old contents and the folder as they were, and adds no file.
        EXPECT_EQ(Snapshot(dir.Path()), before) << c.name;
        holder.Reset();
    }
}

TEST(DocumentWriter, ComponentErrorsOfASaveBecomeCoreErrorsWithTheirText) {
    const struct {
        const char* name;
        ComPtr<platform::com::IStream> stream;
        const char16_t* encoding;
        std::u16string expected;
    } cases[] = {
        {"described by the stream",
         ComPtr<platform::com::IStream>(
             new RefusingStream(platform::com::E_ACCESSDENIED, u"The medium is write-protected.")),
         nullptr, u"The medium is write-protected."},
        {"not described",
         ComPtr<platform::com::IStream>(new RefusingStream(platform::com::E_DISK_FULL, u"")),
         nullptr, platform::com::DescribeResult(platform::com::E_DISK_FULL)},
        {"unknown encoding", platform::com::MemoryStream::Create(), u"no-such-encoding",
         u"Unsupported encoding 'no-such-encoding'"},
        {"no stream", nullptr, nullptr, platform::com::DescribeResult(platform::com::E_POINTER)},
    };
    SmartPtr<Doc> doc = new Doc;
    // One root serves all cases; each save fails before any output is kept.
    doc->SetParent(nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { doc->SaveToStream(c.stream.Get(), c.encoding, 0); }), c.expected)
            << c.name;
    }
}

// A value set through the API with a character XML cannot carry fails the
// save with an error naming it, whatever the target and the encoding: no
// text that would not load again, no U+FFFD in its place.
TEST(DocumentWriter, ACharacterXmlCannotCarryFailsTheSaveNamingIt) {
    const struct {
        const char* name;
        std::function<void(Doc&)> set;
        const char16_t* named;
    } cases[] = {
        {"text", [](Doc& doc) { Text(Labelled(doc.items, u"a")->content, u"x\xD800y"); },
         u"U+D800"},
        {"attribute", [](Doc& doc) { Labelled(doc.items, u"a\xDC00"); }, u"U+DC00"},
        {"attribute at its end", [](Doc& doc) { doc.kind.SetValue(u"k\xDBFF"); }, u"U+DBFF"},
        {"kept attribute",
         [](Doc& doc) {
             Labelled(doc.items, u"a")->others.Add({u"", u"o", u"o", u"\xD801"});
         },
         u"U+D801"},
        {"control character", [](Doc& doc) { Text(Labelled(doc.items, u"a")->content, u"\x01"); },
         u"U+0001"},
    };
    for (const auto& c : cases) {
        SmartPtr<Doc> doc = new Doc;
        c.set(*doc);
        const std::u16string expected = u"The text contains " + std::u16string(c.named) +
                                        u", a character that XML cannot "
                                        u"represent.";
        EXPECT_EQ(ErrorOf([&] { SaveToString(*doc); }), expected) << c.name;
        // The same error is expected whatever the encoding, even one that could write nothing for
        // the character.
        for (const char16_t* encoding : {u"UTF-8", u"UTF-16", u"ISO-8859-1"}) {
            const auto stream = platform::com::MemoryStream::Create();
            EXPECT_EQ(ErrorOf([&] { doc->SaveToStream(stream.Get(), encoding, 0); }), expected)
                << c.name;
            // The UTF-8 bytes of U+FFFD must not appear, so the bad unit is never replaced and
            // written.
            EXPECT_EQ(stream->Contents().find("\xEF\xBF\xBD"), std::string::npos) << c.name;
        }
    }
    // A pair is one character, written as it is.
    SmartPtr<Doc> doc = new Doc;
    // A valid surrogate pair, in both an attribute and a text run, is written unchanged.
    Text(Labelled(doc->items, u"\U0001F600")->content, u"\U0001F600");
    EXPECT_EQ(SaveToString(*doc),
              Element(u"", u"<w:item label=\"\U0001F600\">\U0001F600</w:item>"));
}

TEST(DocumentWriter, AFailingReplayIsReportedWithTheReadersPosition) {
    SmartPtr<Doc> doc = new Doc;
    Captured(doc->items, u"\u0001");
    // The writer refuses the replayed text; the reader reports no
    // diagnostic of its own for a refusing handler.
    EXPECT_EQ(ErrorOf([&] { SaveToString(*doc); }), u"Error at line 0, column 0: \n");
}

}  // namespace
