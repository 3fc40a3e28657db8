#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "XmlTestSupport.h"
#include "platform/com/ComError.h"
#include "platform/xml/DomInterfaces.h"

namespace {

using namespace xmltest;
using platform::com::E_INVALIDARG;
using platform::com::S_FALSE;
using platform::com::XML_E_XPATH;

const std::u16string kSchema =
    u"<validate xmlns='urn:schema' xmlns:o='urn:other'>"
    u"<namespace uri='urn:a' prefix='a' root-element='doc'>"
    u"<elements><element name='doc'><auto-fill>filled</auto-fill></element>"
    u"<element name='part'/></elements>"
    u"<attributes><attribute name='color'><type><enum><item>left</item><item>right</item>"
    u"</enum><string role='length'/></type></attribute></attributes>"
    u"</namespace>"
    u"<namespace uri='urn:b' prefix='b'><o:extra/></namespace>"
    u"</validate>";

ComPtr<IXMLDOMDocument2> Load(const std::u16string& text) {
    auto document = Create<IXMLDOMDocument2>(kClsidFreeThreadedDomDocument40);
    bool ok = false;
    EXPECT_EQ(document->loadXML(text, &ok), S_OK);
    EXPECT_TRUE(ok);
    EXPECT_EQ(document->setProperty(u"SelectionLanguage", std::u16string(u"XPath")), S_OK);
    EXPECT_EQ(
        document->setProperty(u"SelectionNamespaces",
                              std::u16string(u"xmlns:xs='urn:schema'  xmlns:o=\"urn:other\"")),
        S_OK);
    return document;
}

std::vector<std::string> Texts(IXMLDOMNodeList* list) {
    std::vector<std::string> texts;
    ComPtr<IXMLDOMNode> node;
    while (list->nextNode(node) == S_OK) {
        std::u16string name, text;
        node->getNodeName(&name);
        node->getText(&text);
        texts.push_back(U8(name) + "=" + U8(text));
    }
    return texts;
}

TEST(DomDocument, SelectsWithNamespacesAndUnion) {
    auto document = Load(kSchema);
    ComPtr<IXMLDOMNodeList> sections;
    ASSERT_EQ(document->selectNodes(u"xs:validate/xs:namespace", sections), S_OK);
    std::int32_t length = 0;
    sections->getLength(&length);
    EXPECT_EQ(length, 2);

    ComPtr<IXMLDOMNode> section;
    ASSERT_EQ(document->selectSingleNode(u"xs:validate/xs:namespace[@uri='urn:a']", section), S_OK);
    ComPtr<IXMLDOMNodeList> values;
    ASSERT_EQ(section->selectNodes(u"xs:attributes/xs:attribute[@name='color']/xs:type/xs:enum/"
                                   u"xs:item | xs:attributes/xs:attribute[@name='color']/"
                                   u"xs:type/xs:string",
                                   values),
              S_OK);
    const std::vector<std::string> expected = {"item=left", "item=right", "string="};
    EXPECT_EQ(Texts(values.Get()), expected);
    // The walk ends with null; reset starts again; items by index.
    ComPtr<IXMLDOMNode> node;
    EXPECT_EQ(values->nextNode(node), S_FALSE);
    EXPECT_FALSE(node);
    values->reset();
    EXPECT_EQ(values->nextNode(node), S_OK);
    EXPECT_EQ(values->getItem(2, node), S_OK);
    EXPECT_EQ(values->getItem(3, node), S_FALSE);

    ComPtr<IXMLDOMNode> fill;
    ASSERT_EQ(section->selectSingleNode(u"xs:elements/xs:element[@name='doc']/xs:auto-fill", fill),
              S_OK);
    std::u16string text;
    fill->getText(&text);
    EXPECT_EQ(text, u"filled");
    EXPECT_EQ(section->selectSingleNode(u"xs:elements/xs:element[@name='none']", fill), S_FALSE);
    EXPECT_FALSE(fill);

    // Prefixed tag names read as written.
    ComPtr<IXMLDOMNode> extra;
    ASSERT_EQ(document->selectSingleNode(u"//o:extra", extra), S_OK);
    ComPtr<IXMLDOMElement> element;
    ASSERT_EQ(extra.As(element), S_OK);
    element->getTagName(&text);
    EXPECT_EQ(text, u"o:extra");
}

TEST(DomDocument, InvalidQueriesFailWithADescription) {
    auto document = Load(kSchema);
    const struct {
        std::u16string_view query;
        HResult code;
    } cases[] = {
        {u"xs:validate/xs:namespace[@uri='it's']", XML_E_XPATH},
        {u"zz:validate", XML_E_XPATH},
        {u"xs:validate[", XML_E_XPATH},
        {u"count(xs:validate)", E_INVALIDARG},
    };
    for (const auto& c : cases) {
        ComPtr<IXMLDOMNodeList> list;
        EXPECT_EQ(document->selectNodes(c.query, list), c.code) << U8(c.query);
        EXPECT_FALSE(list);
        const auto description = platform::com::TakeErrorInfo(c.code);
        ASSERT_TRUE(description) << U8(c.query);
        EXPECT_NE(description->find(c.query), std::u16string::npos) << U8(*description);
    }
}

TEST(DomDocument, ReadsAttributesAsOptionalValues) {
    auto document = Load(u"<r xmlns:p='urn:p' a='1' p:b='2&amp;' e=''/>");
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(document->getDocumentElement(root), S_OK);
    const struct {
        std::u16string_view name;
        std::optional<std::u16string> value;
    } cases[] = {
        {u"a", u"1"},
        {u"p:b", u"2&"},
        {u"e", u""},
        {u"b", std::nullopt},
        {u"missing", std::nullopt},
        {u"xmlns:p", u"urn:p"},
    };
    for (const auto& c : cases) {
        std::optional<std::u16string> value = u"stale";
        EXPECT_EQ(root->getAttribute(c.name, &value), c.value ? S_OK : S_FALSE) << U8(c.name);
        EXPECT_EQ(value, c.value) << U8(c.name);
    }
    ASSERT_EQ(root->setAttribute(u"a", u"3"), S_OK);
    std::optional<std::u16string> value;
    root->getAttribute(u"a", &value);
    EXPECT_EQ(value, u"3");
}

TEST(DomDocument, ClonesAndAppendsAcrossDocuments) {
    // The schema merge: the first section of a further document, cloned and
    // appended to the first document's element.
    auto first = Load(kSchema);
    auto second = Load(
        u"<validate xmlns='urn:schema'><namespace uri='urn:c' prefix='c'><elements>"
        u"<element name='c1'/></elements></namespace></validate>");
    ComPtr<IXMLDOMNode> section;
    ASSERT_EQ(second->selectSingleNode(u"xs:validate/xs:namespace", section), S_OK);
    ComPtr<IXMLDOMNode> clone;
    ASSERT_EQ(section->cloneNode(true, clone), S_OK);
    ComPtr<IXMLDOMDocument> owner;
    ASSERT_EQ(clone->getOwnerDocument(owner), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(owner.Get()),
              static_cast<IUnknown*>(static_cast<IXMLDOMDocument*>(second.Get())));
    ComPtr<IXMLDOMElement> root;
    first->getDocumentElement(root);
    ComPtr<IXMLDOMNode> appended;
    ASSERT_EQ(root->appendChild(clone.Get(), &appended), S_OK);

    ComPtr<IXMLDOMNodeList> names;
    ASSERT_EQ(first->selectNodes(u"xs:validate/xs:namespace/@uri", names), S_OK);
    const std::vector<std::string> uris = {"uri=urn:a", "uri=urn:b", "uri=urn:c"};
    EXPECT_EQ(Texts(names.Get()), uris);
    ComPtr<IXMLDOMNode> c1;
    EXPECT_EQ(first->selectSingleNode(
                  u"xs:validate/xs:namespace[@uri='urn:c']/xs:elements/xs:element[@name='c1']", c1),
              S_OK);
    // The further document is unchanged.
    ASSERT_EQ(second->selectNodes(u"//xs:namespace", names), S_OK);
    std::int32_t length = 0;
    names->getLength(&length);
    EXPECT_EQ(length, 1);

    // Within one document a node moves; a node cannot go below itself.
    ComPtr<IXMLDOMNode> part, elements;
    first->selectSingleNode(u"//xs:element[@name='part']", part);
    first->selectSingleNode(u"//xs:namespace[@uri='urn:b']", elements);
    ASSERT_EQ(elements->appendChild(part.Get(), nullptr), S_OK);
    ComPtr<IXMLDOMNode> parent;
    part->getParentNode(parent);
    std::u16string name;
    parent->getNodeName(&name);
    EXPECT_EQ(name, u"namespace");
    EXPECT_EQ(part->appendChild(elements.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(root->appendChild(first.Get(), nullptr), E_INVALIDARG);

    // A shallow clone keeps the attributes, not the children.
    ComPtr<IXMLDOMNode> shallow;
    ASSERT_EQ(elements->cloneNode(false, shallow), S_OK);
    std::u16string xml;
    shallow->getXml(&xml);
    // The clone carries the namespace it had in the tree.
    EXPECT_EQ(xml, u"<namespace xmlns=\"urn:schema\" uri=\"urn:b\" prefix=\"b\"/>");
}

TEST(DomDocument, FailedLoadReportsTheErrorAndEmptiesTheDocument) {
    auto document = Load(u"<ok/>");
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<d>";
    const struct {
        std::u16string text;
        int line;
    } cases[] = {
        {u"<a>\n<b></a>", 2},
        {u"<a>\n<p:b/></a>", 2},
        {platform::ToUtf16(deep), 1},
        {u"", 1},
        // Text that is not UTF-16: an unpaired surrogate.
        {u"<a>\n<b>" + std::u16string(1, char16_t(0xD800)) + u"x</b></a>", 2},
    };
    for (const auto& c : cases) {
        bool ok = true;
        EXPECT_EQ(document->loadXML(c.text, &ok), S_FALSE);
        EXPECT_FALSE(ok);
        DomParseError error;
        document->getParseError(&error);
        EXPECT_TRUE(platform::com::Failed(error.code));
        EXPECT_FALSE(error.reason.empty());
        EXPECT_EQ(error.line, c.line) << U8(error.reason);
        ComPtr<IXMLDOMElement> root;
        EXPECT_EQ(document->getDocumentElement(root), S_FALSE);
    }
}

// Node lists hold nodes of the tree they were selected from; replacing the
// tree (a load, a writer's output) or dropping the clone they came from
// must not free those nodes while a list exists.
TEST(DomDocument, NodeListsKeepTheirNodesAlive) {
    const struct {
        const char* name;
        std::function<void(IXMLDOMDocument2*)> replace;
    } cases[] = {
        {"load",
         [](IXMLDOMDocument2* document) {
             bool ok = false;
             document->loadXML(u"<c/>", &ok);
         }},
        {"writer",
         [](IXMLDOMDocument2* document) {
             auto writer = Create<IMXWriter>(kClsidMxXmlWriter40);
             ComPtr<ISAXContentHandler> handler;
             writer.As(handler);
             writer->putOutput(document);
             handler->startDocument();
             handler->endDocument();
         }},
    };
    for (const auto& c : cases) {
        auto document = Load(u"<a><b>x</b><b>y</b></a>");
        ComPtr<IXMLDOMNodeList> list;
        ASSERT_EQ(document->selectNodes(u"/a/b", list), S_OK);
        c.replace(document.Get());
        c.replace(document.Get());  // a second replacement finds the list still there
        ComPtr<IXMLDOMNode> node;
        std::u16string text;
        ASSERT_EQ(list->nextNode(node), S_OK) << c.name;
        node->getText(&text);
        EXPECT_EQ(text, u"x") << c.name;
        node.Reset();
        ASSERT_EQ(list->getItem(1, node), S_OK) << c.name;
        node->getText(&text);
        EXPECT_EQ(text, u"y") << c.name;
    }

    // A list selected below a clone that was never appended.
    auto document = Load(u"<a><b>x</b></a>");
    ComPtr<IXMLDOMNodeList> list;
    {
        ComPtr<IXMLDOMElement> root;
        document->getDocumentElement(root);
        ComPtr<IXMLDOMNode> clone;
        ASSERT_EQ(root->cloneNode(true, clone), S_OK);
        ASSERT_EQ(clone->selectNodes(u"b", list), S_OK);
    }
    bool ok = false;
    document->loadXML(u"<c/>", &ok);
    ComPtr<IXMLDOMNode> node;
    ASSERT_EQ(list->nextNode(node), S_OK);
    std::u16string text;
    node->getText(&text);
    EXPECT_EQ(text, u"x");
}

// Entity documents: what their references expand to is bounded when they
// load, so reading text and walking the tree as events stay bounded; nothing
// external is read.
TEST(DomDocumentSafety, EntityExpansionIsBoundedAndNothingIsFetched) {
    TempDir dir;
    const auto secret = dir.Write("secret.txt", "TOPSECRET");
    const std::u16string secretUrl = u"file://" + platform::ToUtf16(secret.string());

    // Entity n of `name` holds ten references to entity n - 1; the element
    // refers to the last one.
    const auto nested = [](const std::u16string& name, int levels, const std::u16string& base) {
        std::u16string doc = u"<!DOCTYPE " + name + u" [<!ENTITY " + name + u"0 '" + base + u"'>";
        for (int i = 1; i <= levels; ++i) {
            doc += u"<!ENTITY " + name + platform::ToUtf16(std::to_string(i)) + u" '";
            for (int k = 0; k < 10; ++k)
                doc += u"&" + name + platform::ToUtf16(std::to_string(i - 1)) + u";";
            doc += u"'>";
        }
        const std::u16string last = name + platform::ToUtf16(std::to_string(levels));
        return doc + u"]><" + name + u">&" + last + u";</" + name + u">";
    };
    const std::u16string laughs = nested(u"l", 10, u"ha");
    // Seven levels stay below libxml2's own loop detection.
    const std::u16string wide = nested(u"w", 7, u"haha");
    const std::u16string big =
        u"<!DOCTYPE q [<!ENTITY big '" + std::u16string(50000, u'x') + u"'>]>";
    std::u16string quadratic = big + u"<q>", inAttribute = big + u"<q a='";
    for (int i = 0; i < 5000; ++i) {
        quadratic += u"&big;";
        inAttribute += u"&big;";
    }
    quadratic += u"</q>";
    inAttribute += u"'/>";

    const struct {
        const char* name;
        std::u16string text;
        const char* reason;    // part of the reason of a failed load; null: it loads
        std::string expanded;  // the text of a document that loads
    } cases[] = {
        {"billion laughs", laughs, "ntity", ""},
        {"wide laughs", wide, "ntity", ""},
        {"quadratic blowup", quadratic, "expansion limit", ""},
        {"quadratic blowup in an attribute", inAttribute, "expansion limit", ""},
        {"external entity", u"<!DOCTYPE x [<!ENTITY ext SYSTEM '" + secretUrl + u"'>]><x>&ext;</x>",
         nullptr, ""},
        {"external DTD", u"<!DOCTYPE x SYSTEM '" + secretUrl + u"'><x>t</x>", nullptr, "t"},
        {"small internal entities",
         u"<!DOCTYPE m [<!ENTITY e 'ab'><!ENTITY f '&e;&e;'>]><m a='&f;'>&f;&e;</m>", nullptr,
         "ababab"},
    };
    for (const auto& c : cases) {
        auto document = Create<IXMLDOMDocument2>(kClsidFreeThreadedDomDocument40);
        bool ok = false;
        document->loadXML(c.text, &ok);
        DomParseError error;
        document->getParseError(&error);
        if (c.reason) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error.code, platform::com::XML_E_LIMIT) << c.name << ": " << U8(error.reason);
            EXPECT_NE(U8(error.reason).find(c.reason), std::string::npos) << U8(error.reason);
            EXPECT_EQ(error.line, 1) << c.name;
            EXPECT_GT(error.column, 0) << c.name;
            continue;
        }
        ASSERT_TRUE(ok) << c.name << ": " << U8(error.reason);
        std::u16string text;
        ASSERT_EQ(document->getText(&text), S_OK);
        EXPECT_EQ(U8(text), c.expanded) << c.name;
        // Walked as events: the same text, expanded attribute values, no secret.
        ReaderRig rig;
        ASSERT_EQ(rig.reader->parse(document.Get()), S_OK) << c.name;
        std::string events, characters;
        for (const auto& e : rig.content->events) {
            events += e + "\n";
            if (e.rfind("text ", 0) == 0)
                characters += e.substr(5);
        }
        EXPECT_EQ(characters, c.expanded) << c.name;
        EXPECT_EQ(events.find("TOPSECRET"), std::string::npos) << c.name;
    }
    // The reference to the external entity stays a reference, reported as
    // skipped by a walk.
    auto document = Create<IXMLDOMDocument2>(kClsidFreeThreadedDomDocument40);
    bool ok = false;
    document->loadXML(cases[4].text, &ok);
    std::u16string xml;
    document->getXml(&xml);
    EXPECT_NE(xml.find(u"<x>&ext;</x>"), std::u16string::npos);
    ReaderRig rig;
    ASSERT_EQ(rig.reader->parse(document.Get()), S_OK);
    EXPECT_EQ(rig.content->events.at(2), "skipped ext");
    // Attribute values expand in the walk as in getAttribute.
    document->loadXML(cases[6].text, &ok);
    ComPtr<IXMLDOMElement> root;
    document->getDocumentElement(root);
    std::optional<std::u16string> value;
    root->getAttribute(u"a", &value);
    EXPECT_EQ(value, u"abab");
    ReaderRig walk;
    walk.reader->parse(document.Get());
    EXPECT_EQ(walk.content->events.at(1), "start {}m m [{}a a=abab]");
}

// An internal subset whose entity holds markup, one element of which has an
// ID. References stay reference nodes when the document loads; libxml2 keeps
// the entity's parsed content below its declaration, in the document type
// declaration, and the reference nodes point to it.
const std::u16string kEntityDocument =
    u"<!DOCTYPE r [<!ATTLIST i id ID #IMPLIED><!ENTITY e 'E<i id=\"x\">in</i>'>"
    u"<!ENTITY f 'x'>]><r>&e;<c>&e;&f;</c><b/></r>";
const std::u16string kEntityDocumentXml = u"<r>&e;<c>&e;&f;</c><b/></r>";

// Whether `node` hangs in the tree: a node of the tree's kinds whose parents
// are elements up to the document.
testing::AssertionResult InTree(IXMLDOMNode* node) {
    ComPtr<IXMLDOMNode> current(node);
    for (bool first = true;; first = false) {
        DomNodeType type{};
        std::u16string name;
        current->getNodeName(&name);
        if (current->getNodeType(&type) != S_OK)
            return testing::AssertionFailure() << "a node of no DOM type: " << U8(name);
        if (type == DomNodeType::kDocument)
            return testing::AssertionSuccess();
        const bool allowed = first ? type != DomNodeType::kEntity &&
                                         type != DomNodeType::kDocumentType &&
                                         type != DomNodeType::kNotation
                                   : type == DomNodeType::kElement;
        if (!allowed)
            return testing::AssertionFailure()
                   << "reached " << U8(name) << " of type " << static_cast<int>(type);
        ComPtr<IXMLDOMNode> parent;
        if (current->getParentNode(parent) != S_OK)
            return testing::AssertionFailure() << U8(name) << " is not attached";
        current = parent;
    }
}

// libxml2's axes follow the reference nodes into the entity's content
// (preceding:: walks down the last child of each node before it), and id()
// finds IDs of that content. Selections hold only nodes of the tree.
TEST(DomDocumentSafety, QueriesSelectOnlyNodesOfTheTree) {
    auto document = Load(kEntityDocument);
    for (const std::u16string query :
         {u"//b/preceding::node()", u"//b/preceding::text()", u"//b/preceding::i",
          u"//b/preceding::i/@id", u"//c/preceding::node()", u"id('x')",
          u"//b/preceding::node()/ancestor-or-self::node()", u"//node() | //@*"}) {
        ComPtr<IXMLDOMNodeList> list;
        ASSERT_EQ(document->selectNodes(query, list), S_OK) << U8(query);
        ComPtr<IXMLDOMNode> node;
        while (list->nextNode(node) == S_OK)
            EXPECT_TRUE(InTree(node.Get())) << U8(query);
        if (document->selectSingleNode(query, node) == S_OK) {
            EXPECT_TRUE(InTree(node.Get())) << U8(query);
        }
    }
    // Nodes of the tree are still found around the references.
    const struct {
        std::u16string_view query;
        std::vector<std::string> texts;
    } cases[] = {
        {u"//node()", {"r=EinEinx", "c=Einx", "b="}},
        {u"//c/following::node()", {"b="}},
        {u"//b/preceding-sibling::node()", {"c=Einx"}},
        {u"//b/ancestor::node()", {"#document=EinEinx", "r=EinEinx"}},
    };
    for (const auto& c : cases) {
        ComPtr<IXMLDOMNodeList> list;
        ASSERT_EQ(document->selectNodes(c.query, list), S_OK) << U8(c.query);
        EXPECT_EQ(Texts(list.Get()), c.texts) << U8(c.query);
    }
}

// Through a selection that reached into the entity (as queries following a
// reference did), a caller got hold of the entity's declaration as the
// parent of its content, and could append it to an element: the output
// then carried the declaration, and the entity's text, inside the element.
TEST(DomDocumentSafety, ADeclarationCannotBeAppendedToTheTree) {
    auto document = Load(kEntityDocument);
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(document->getDocumentElement(root), S_OK);
    ComPtr<IXMLDOMNodeList> inside;
    ASSERT_EQ(document->selectNodes(u"//b/preceding::node() | id('x')", inside), S_OK);
    ComPtr<IXMLDOMNode> node;
    while (inside->nextNode(node) == S_OK) {
        ComPtr<IXMLDOMNode> parent;
        if (node->getParentNode(parent) != S_OK)
            continue;
        DomNodeType type{};
        if (parent->getNodeType(&type) != S_OK || type != DomNodeType::kElement) {
            EXPECT_EQ(root->appendChild(parent.Get(), nullptr), E_INVALIDARG);
        }
    }
    std::u16string xml;
    document->getXml(&xml);
    EXPECT_EQ(xml, kEntityDocumentXml);
}

// An element that refers to the entity, moved into the entity's own content,
// made the entity contain a reference to itself: reading the text then
// recursed until the stack overflowed. Nothing moves into an entity.
TEST(DomDocumentSafety, NoMoveMakesAnEntityReferToItself) {
    auto document = Load(kEntityDocument);
    ComPtr<IXMLDOMNode> referring;
    ASSERT_EQ(document->selectSingleNode(u"//c", referring), S_OK);
    ComPtr<IXMLDOMNodeList> inside;
    ASSERT_EQ(document->selectNodes(u"//b/preceding::* | id('x')", inside), S_OK);
    ComPtr<IXMLDOMNode> target;
    while (inside->nextNode(target) == S_OK) {
        // Stops here, before a text read could recurse.
        if (!InTree(target.Get())) {
            ASSERT_EQ(target->appendChild(referring.Get(), nullptr), E_INVALIDARG);
        }
    }
    std::u16string text, xml;
    ASSERT_EQ(document->getText(&text), S_OK);
    EXPECT_EQ(text, u"EinEinx");
    document->getXml(&xml);
    EXPECT_EQ(xml, kEntityDocumentXml);
    // The element still moves within the tree, with its references.
    ComPtr<IXMLDOMNode> last;
    ASSERT_EQ(document->selectSingleNode(u"//b", last), S_OK);
    ASSERT_EQ(last->appendChild(referring.Get(), nullptr), S_OK);
    document->getXml(&xml);
    EXPECT_EQ(xml, u"<r>&e;<b><c>&e;&f;</c></b></r>");
    ASSERT_EQ(document->getText(&text), S_OK);
    EXPECT_EQ(text, u"EinEinx");
}

TEST(DomDocument, PropertiesAreCheckedAndRemembered) {
    auto document = Create<IXMLDOMDocument2>(kClsidFreeThreadedDomDocument40);
    EXPECT_EQ(document->setProperty(u"NewParser", true), S_OK);
    DomPropertyValue value;
    ASSERT_EQ(document->getProperty(u"NewParser", &value), S_OK);
    EXPECT_EQ(value, DomPropertyValue(true));
    EXPECT_EQ(document->setProperty(u"NewParser", std::u16string(u"yes")), E_INVALIDARG);
    EXPECT_EQ(document->setProperty(u"SelectionLanguage", std::u16string(u"XSLPattern")),
              E_INVALIDARG);
    EXPECT_EQ(document->setProperty(u"SelectionNamespaces", std::u16string(u"xmlns:a=noquote")),
              E_INVALIDARG);
    EXPECT_EQ(document->setProperty(u"Unknown", true), E_INVALIDARG);
    // A document's nodes stay usable after it is reloaded.
    auto loaded = Load(u"<a><b>x</b></a>");
    ComPtr<IXMLDOMNode> b;
    loaded->selectSingleNode(u"/a/b", b);
    bool ok = false;
    loaded->loadXML(u"<c/>", &ok);
    std::u16string text;
    b->getText(&text);
    EXPECT_EQ(text, u"x");
}

TEST(DomDocument, ConcurrentQueriesMatchSerialOnes) {
    std::u16string text = u"<validate xmlns='urn:schema'>";
    for (int i = 0; i < 100; ++i) {
        const std::u16string n = platform::ToUtf16(std::to_string(i));
        text += u"<namespace uri='urn:" + n + u"' prefix='p" + n + u"'><elements>";
        for (int k = 0; k < 5; ++k) {
            text += u"<element name='e" + platform::ToUtf16(std::to_string(k)) + u"'/>";
        }
        text += u"</elements></namespace>";
    }
    text += u"</validate>";
    auto document = Load(text);

    auto query = [&](int i) {
        std::string result;
        const std::u16string n = platform::ToUtf16(std::to_string(i % 100));
        ComPtr<IXMLDOMNode> section;
        if (document->selectSingleNode(u"xs:validate/xs:namespace[@uri='urn:" + n + u"']",
                                       section) != S_OK) {
            return std::string("missing");
        }
        ComPtr<IXMLDOMElement> element;
        section.As(element);
        std::optional<std::u16string> prefix;
        element->getAttribute(u"prefix", &prefix);
        result += U8(prefix.value_or(u"?"));
        ComPtr<IXMLDOMNodeList> list;
        section->selectNodes(u"xs:elements/xs:element/@name | xs:elements/xs:element[1]", list);
        for (const auto& t : Texts(list.Get()))
            result += " " + t;
        return result;
    };
    constexpr int kQueries = 200;
    std::vector<std::string> serial;
    for (int i = 0; i < kQueries; ++i)
        serial.push_back(query(i));

    std::vector<std::vector<std::string>> parallel(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kQueries; ++i)
                parallel[t].push_back(query(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (const auto& results : parallel)
        EXPECT_EQ(results, serial);
    EXPECT_EQ(serial[7], "p7 element= name=e0 name=e1 name=e2 name=e3 name=e4");
}

}  // namespace
