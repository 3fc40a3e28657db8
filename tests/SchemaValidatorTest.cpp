// The schema caches and the attribute validator, on schema documents that
// resource modules carry, and the process-wide store of a program that
// carries its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <map>
#include <set>
#include <thread>

#include "ChildProcess.h"
#include "HiveEnvironment.h"
#include "RecordingListener.h"
#include "SchemaFixture.h"
#include "modules/system/RegKey.h"
#include "platform/RegistryHive.h"
#include "platform/com/ComError.h"
#include "services/Settings.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/BindAttributes.h"
#include "xml/model/ObjectTypeInfo.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"
#include "xml/schema/XSchema.h"
#include "xml/schema/XSchemaAttributeValuesEnumerator.h"
#include "xml/schema/XSchemaElementAttributesEnumerator.h"
#include "xml/schema/XSchemaElementContentEnumerator.h"
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"
#include "xml/schema/XSchemaValidator.h"
#include "xml/schema/XmlXSchemaNamespaceCache.h"

namespace {

// Findings only: the trace of the module's first load (when this test loads
// it) is no finding.
bool WarningsOnly(std::int32_t kind) {
    return kind == 1 || kind == 2;
}

using namespace schematest;
using Message = RecordingListener::Message;
using Lines = std::vector<std::string>;

constexpr const char16_t* kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

struct Check {
    const char16_t* element;  // local name in urn:test:a (prefix "a")
    const char16_t* attributeNamespace;
    const char16_t* attribute;  // as written: the local name, with a prefix when it has one
    std::u16string warning;     // empty: none
};

void Validate(XSchemaValidator& validator, const XmlElementTypeInfo& type,
              const char16_t* attributeNamespace, const char16_t* attribute,
              const SourcePosition& position) {
    const std::u16string_view written(attribute);
    const std::size_t colon = written.find(u':');
    validator.ValidateAttribute(
        type, attributeNamespace ? std::u16string_view(attributeNamespace) : std::u16string_view(),
        colon == std::u16string_view::npos ? written : written.substr(colon + 1), written,
        position);
}

TEST(SchemaValidator, WarnsAboutAttributesTheSchemaDoesNotAllowOrTheModuleDoesNotImplement) {
    auto store = LoadedStoreOn("fixture");
    const auto validator = CreateXSchema(*store)->CreateValidator();
    const std::u16string at = u"doc.svg (3,14):";
    const Check checks[] = {
        {u"doc", nullptr, u"x", u""},
        {u"doc", nullptr, u"z", at + u"Attribute 'z' is not yet implemented for element 'a:doc'."},
        // Referenced, but defined nowhere.
        {u"doc", nullptr, u"y", at + u"Attribute 'y' is not valid for element 'a:doc'."},
        {u"doc", nullptr, u"p", u""},  // a group member
        {u"doc", nullptr, u"X", at + u"Attribute 'X' is not valid for element 'a:doc'."},
        {u"doc", nullptr, u"nothing",
         at + u"Attribute 'nothing' is not valid for element 'a:doc'."},
        // The element's own namespace, with a prefix: named as written.
        {u"doc", u"urn:test:a", u"a:x", u""},
        {u"doc", u"urn:test:a", u"e:nothing",
         at + u"Attribute 'e:nothing' is not valid for element 'a:doc'."},
        // The XML namespace is never checked.
        {u"doc", kXmlNamespace, u"xml:lang", u""},
        {u"doc", kXmlNamespace, u"xml:space", u""},
        {u"doc", kXmlNamespace, u"xml:id", u""},
        {u"doc", kXmlNamespace, u"xml:base", u""},
        {u"doc", kXmlNamespace, u"xml:nothing", u""},
        // Another namespace is checked against its own section, and not at
        // all without one.
        {u"doc", u"urn:test:b", u"b:color", u""},
        {u"doc", u"urn:test:b", u"b:x", at + u"Attribute 'b:x' is not valid for element 'a:doc'."},
        {u"unknown", u"urn:test:b", u"c:color", u""},
        {u"unknown", u"urn:test:b", u"c:nothing",
         at + u"Attribute 'c:nothing' is not valid for element 'a:unknown'."},
        {u"doc", u"http://www.w3.org/XML/1998/namespace/", u"w:lang", u""},
        {u"doc", u"urn:elsewhere", u"e:x", u""},
        {u"doc", u"urn:elsewhere", u"e:nothing", u""},
        // The direct reference's flags win over the group's.
        {u"m", nullptr, u"q", at + u"Attribute 'q' is not yet implemented for element 'a:m'."},
        {u"m", nullptr, u"flags", u""},
        // The validator remembers answers by table and name: a name of the
        // same length with the same first, middle and last unit is another
        // name, and long names are answered too.
        {u"m", nullptr, u"fxaxs", at + u"Attribute 'fxaxs' is not valid for element 'a:m'."},
        {u"m", nullptr, u"flags", u""},
        {u"m", nullptr, u"flagsflagsflagsflags",
         at + u"Attribute 'flagsflagsflagsflags' is not valid for element 'a:m'."},
        {u"m", nullptr, u"color", u""},
        {u"m", nullptr, u"r", u""},
        // The same name in another table is another answer.
        {u"m", u"urn:test:b", u"b:r", at + u"Attribute 'b:r' is not valid for element 'a:m'."},
        {u"m", u"urn:test:b", u"b:color", u""},
        // Both definitions of one name count.
        {u"twice", nullptr, u"x", u""},
        {u"twice", nullptr, u"w", u""},
        // An undefined last reference of an element with content.
        {u"last", nullptr, u"undefined",
         at + u"Attribute 'undefined' is not valid for element 'a:last'."},
        // Elements the section does not define are not checked.
        {u"unknown", nullptr, u"anything", u""},
    };
    // Three rounds, the second backwards: what a validator remembers gives
    // the same answers as its first look.
    std::vector<const Check*> rounds;
    for (const Check& check : checks)
        rounds.push_back(&check);
    for (auto it = std::rbegin(checks); it != std::rend(checks); ++it)
        rounds.push_back(&*it);
    for (const Check& check : checks)
        rounds.push_back(&check);
    for (const Check* each : rounds) {
        const Check& check = *each;
        ScopedListener listener(new RecordingListener);
        const XmlElementTypeInfo type(nullptr, check.element, u"urn:test:a", u"a", nullptr);
        Validate(*validator, type, check.attributeNamespace, check.attribute,
                 SourcePosition(System::String(u"doc.svg"), 3, 14));
        const std::vector<Message> expected = check.warning.empty()
                                                  ? std::vector<Message>{}
                                                  : std::vector<Message>{{2, check.warning}};
        EXPECT_EQ(listener->messages, expected)
            << Utf8(check.element) << " " << Utf8(check.attribute);
    }
    EXPECT_EQ(validator->GetElapsedSeconds(), 0.0) << "timing is off in the test program";
    // Checked: every case but those of the XML namespace, of a namespace
    // without a section and of the element the section does not define.
    EXPECT_EQ(validator->GetCheckCount(), 3 * 24u);
}

TEST(SchemaValidator, ThePrefixIsTheElementTypesOwn) {
    auto store = LoadedStoreOn("fixture");
    ScopedListener listener(new RecordingListener);
    const XmlElementTypeInfo type(nullptr, u"doc", u"urn:test:a", u"canonical", nullptr);
    Validate(*CreateXSchema(*store)->CreateValidator(), type, nullptr, u"y", SourcePosition());
    EXPECT_EQ(
        listener->messages,
        (std::vector<Message>{{2, u"Attribute 'y' is not valid for element 'canonical:doc'."}}));
}

TEST(SchemaValidator, NamespacesWithoutASectionAreNotChecked) {
    auto store = LoadedStoreOn("fixture");
    ScopedListener listener(new RecordingListener);
    const auto validator = CreateXSchema(*store)->CreateValidator();
    const XmlElementTypeInfo none(nullptr, u"doc", u"urn:test:none", u"n", nullptr);
    const XmlElementTypeInfo d(nullptr, u"never", u"urn:test:d", u"d", nullptr);
    const XmlElementTypeInfo c(nullptr, u"only", u"urn:test:c", u"c", nullptr);
    Validate(*validator, none, nullptr, u"x", SourcePosition());
    Validate(*validator, d, nullptr, u"x", SourcePosition());  // not merged
    Validate(*validator, c, nullptr, u"k", SourcePosition());  // merged from 105
    EXPECT_TRUE(listener->messages.empty());
    Validate(*validator, c, nullptr, u"x", SourcePosition());
    EXPECT_EQ(listener->messages.size(), 1u);
    // An empty store checks nothing.
    SchemaStore empty(nullptr);
    Validate(*CreateXSchema(empty)->CreateValidator(), c, nullptr, u"x", SourcePosition());
    EXPECT_EQ(listener->messages.size(), 1u);
}

TEST(SchemaValidator, CachesHoldWhatTheEnumeratorsYieldFirstEntryWinning) {
    auto store = LoadedStoreOn("fixture");
    const XmlXSchemaNamespaceCache* a = store->GetNamespaceCache(u"urn:test:a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, store->GetNamespaceCache(u"urn:test:a"));
    EXPECT_EQ(a->Size(), 5u);  // doc, m, o, twice, last
    EXPECT_EQ(store->GetNamespaceCache(u"urn:test:d"), nullptr);
    EXPECT_EQ(store->GetNamespaceCache(u"URN:TEST:A"), nullptr);

    const XmlXSchemaElementCache* m = a->GetElementCache(u"m");
    ASSERT_NE(m, nullptr);
    struct Entry {
        const char16_t* name;
        int isExtension, implemented, missing;
    };
    const Entry entries[] = {
        {u"q", 0, 0, 0},      // direct reference first, the group's q ignored
        {u"flags", 0, 1, 0},  // "True" is not "true", "False" is not "false"
        {u"p", 0, 1, 0},     {u"r", 0, 1, 0},
        {u"z", 0, 0, 1},  // not the element's: the default entry
    };
    for (const Entry& e : entries) {
        const auto entry = m->LookupAttribute(System::String(e.name));
        EXPECT_EQ((std::vector<int>{entry.isExtension, entry.implemented, entry.missing}),
                  (std::vector<int>{e.isExtension, e.implemented, e.missing}))
            << Utf8(e.name);
    }
    const auto z = a->GetElementCache(u"doc")->LookupAttribute(System::String(u"z"));
    EXPECT_EQ((std::vector<int>{z.isExtension, z.implemented, z.missing}),
              (std::vector<int>{1, 0, 0}));
}

// The tables are read from an index of each section, not through the
// enumerator; for every element of every section they hold what the
// enumerator yields, first entry of a name winning.
TEST(SchemaValidator, CachesAgreeWithTheEnumeratorOnEveryElement) {
    const struct {
        const char* module;
        std::vector<const char16_t*> namespaces;
    } stores[] = {{"fixture", {u"urn:test:a", u"urn:test:b", u"urn:test:c"}},
                  {"drawing", {u"http://www.w3.org/2000/svg"}}};
    for (const auto& [module, namespaces] : stores) {
        auto store = LoadedStoreOn(module);
        const auto schema = CreateXSchema(*store);
        for (const char16_t* uri : namespaces) {
            const XmlXSchemaNamespaceCache* cache = store->GetNamespaceCache(uri);
            ASSERT_NE(cache, nullptr) << module;
            std::set<std::u16string> names;
            const auto elements = schema->GetNamespaceElements(System::String(uri));
            while (elements->MoveNext()) {
                const System::String name = elements->GetName();
                if (!names.insert(std::u16string(name.View())).second)
                    continue;
                const XmlXSchemaElementCache* element = cache->GetElementCache(name.View());
                ASSERT_NE(element, nullptr) << U8(name);
                std::map<std::u16string, std::vector<int>> expected;
                const auto attributes = schema->GetElementAttributes(System::String(uri), name);
                while (attributes->MoveNext())
                    expected.try_emplace(std::u16string(attributes->GetName().View()),
                                         std::vector<int>{attributes->IsExtension(),
                                                          attributes->IsImplemented(), 0});
                EXPECT_EQ(element->Size(), expected.size()) << U8(name);
                for (const auto& [attribute, flags] : expected) {
                    const auto entry = element->LookupAttribute(std::u16string_view(attribute));
                    EXPECT_EQ(
                        (std::vector<int>{entry.isExtension, entry.implemented, entry.missing}),
                        flags)
                        << U8(name) << " " << platform::ToUtf8(attribute);
                }
            }
            EXPECT_EQ(cache->Size(), names.size()) << module;
        }
    }
}

TEST(SchemaValidator, AFailedCacheBuildIsNotRetried) {
    auto store = LoadedStoreOn("broken");
    ScopedListener listener(new RecordingListener);
    const auto validator = CreateXSchema(*store)->CreateValidator();
    const XmlElementTypeInfo good(nullptr, u"e", u"urn:test:good", u"good", nullptr);
    const XmlElementTypeInfo bad(nullptr, u"fine", u"urn:test:bad", u"bad", nullptr);
    // Section "bad" references a prefix that names no section: the first
    // check raises what the build met.
    EXPECT_EQ(ComErrorOf([&] { Validate(*validator, good, nullptr, u"zz", SourcePosition()); }),
              platform::com::E_POINTER);
    EXPECT_TRUE(listener->messages.empty());
    // Later checks use what was built before the failure and raise nothing.
    Validate(*validator, good, nullptr, u"zz", SourcePosition());
    Validate(*validator, bad, nullptr, u"zz", SourcePosition());
    EXPECT_EQ(listener->messages,
              (std::vector<Message>{{2, u"Attribute 'zz' is not valid for element 'good:e'."}}));
    EXPECT_EQ(store->GetNamespaceCache(u"urn:test:bad"), nullptr);
}

TEST(SchemaStoreConcurrent, EightThreadsBuildTheCachesOnceAndAgree) {
    auto store = StoreOn("fixture");
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<const XmlXSchemaNamespaceCache*> caches(kThreads);
    std::vector<platform::xml::IXMLDOMDocument2*> documents(kThreads);
    std::vector<std::string> answers(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Each thread has its own validator; the store is shared.
            SmartPtr<XSchemaValidator> validator(new XSchemaValidator(store.get(), true));
            const XmlElementTypeInfo type(nullptr, u"m", u"urn:test:a", u"a", nullptr);
            start.arrive_and_wait();
            caches[i] = store->GetNamespaceCache(u"urn:test:a");
            for (const char16_t* name : {u"p", u"r", u"color", u"flags"})
                Validate(*validator, type, nullptr, name, SourcePosition());
            documents[i] = store->GetDocument().Get();
            const XmlXSchemaElementCache* m =
                caches[i] ? caches[i]->GetElementCache(u"m") : nullptr;
            for (const char16_t* name : {u"q", u"p", u"y"}) {
                const auto entry = m ? m->LookupAttribute(System::String(name))
                                     : XmlXSchemaElementCache::AttributeEntry{9, 9, 9};
                answers[i] += std::to_string(entry.implemented) + std::to_string(entry.missing);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(caches[0], nullptr);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(caches[i], caches[0]);
        EXPECT_EQ(documents[i], documents[0]);
        EXPECT_EQ(answers[i], "001001");
    }
    EXPECT_EQ(caches[0]->Size(), 5u);
}

// The schema of the SVG module, read through the query interface and used
// on the module's own element classes.
class DrawingSchema : public testing::Test {
protected:
    static void SetUpTestSuite() { store_ = LoadedStoreOn("drawing").release(); }
    static void TearDownTestSuite() {
        delete store_;
        store_ = nullptr;
    }
    static const XmlElementTypeInfo& TypeOf(const char16_t* localName) {
        XmlNamespace* svg = LookupNamespace(System::String(kSvg));
        EXPECT_NE(svg, nullptr);
        SmartPtr<XmlObject> object(svg->CreateObject(nullptr, localName));
        EXPECT_TRUE(object);
        return *object->GetElementTypeInfo();
    }

    static constexpr const char16_t* kSvg = u"http://www.w3.org/2000/svg";
    static SchemaStore* store_;
};
SchemaStore* DrawingSchema::store_ = nullptr;

TEST_F(DrawingSchema, DescribesTheModulesElements) {
    const auto schema = CreateXSchema(*store_);
    EXPECT_EQ(Elements(schema->GetRootElements()), (Lines{"svg svg http://www.w3.org/2000/svg"}));
    Lines names;
    const auto elements = schema->GetNamespaceElements(System::String(kSvg));
    while (elements->MoveNext())
        names.push_back(U8(elements->GetName()));
    // The module's elements come first, then every other SVG element.
    ASSERT_GE(names.size(), 7u);
    EXPECT_EQ(Lines(names.begin(), names.begin() + 7),
              (Lines{"svg", "g", "rect", "circle", "line", "text", "style"}));
    for (const char* other :
         {"path", "ellipse", "use", "image", "tspan", "linearGradient", "stop", "clipPath", "mask",
          "filter", "feGaussianBlur", "feDropShadow", "animate", "set", "foreignObject", "title",
          "meshgradient", "font-face"})
        EXPECT_NE(std::find(names.begin(), names.end(), other), names.end()) << other;
    EXPECT_EQ(
        Values(schema->GetAttributeValues(System::String(kSvg), System::String(u"stroke-linecap"))),
        (Lines{"butt", "round", "square", "inherit"}));

    // A container takes every SVG element that may stand in it: the list
    // would end at the first child the schema did not define.
    Lines children;
    const auto content = schema->GetElementContent(System::String(kSvg), System::String(u"g"));
    while (content->MoveNext())
        children.push_back(U8(content->GetName()));
    for (const char* child : {"a", "circle", "defs", "g", "path", "style", "text", "use", "view"})
        EXPECT_NE(std::find(children.begin(), children.end(), child), children.end()) << child;

    // Every attribute the module binds is implemented; the SVG 1.1 and SVG 2
    // attributes it keeps without interpreting are not.
    struct Case {
        const char16_t* element;
        Lines implemented;
        Lines unimplemented;
    };
    const Case cases[] = {
        {u"svg",
         {"id", "class", "style", "width", "height", "viewBox", "fill", "stroke", "stroke-width",
          "font-size", "opacity"},
         {"preserveAspectRatio", "x", "stroke-linecap", "onload", "transform", "onunload", "role"}},
        {u"g",
         {"id", "fill"},
         {"transform", "paint-order", "mix-blend-mode", "isolation", "tabindex", "lang", "onclick",
          "aria-label", "systemLanguage"}},
        {u"rect",
         {"x", "y", "width", "height", "rx", "ry", "fill"},
         {"transform", "stroke-linejoin", "pathLength", "vector-effect", "transform-origin"}},
        {u"circle", {"cx", "cy", "r"}, {"transform", "pathLength"}},
        {u"line", {"x1", "y1", "x2", "y2"}, {"transform", "marker-end"}},
        {u"text",
         {"x", "y", "dx", "dy", "rotate", "font-size"},
         {"textLength", "text-anchor", "white-space", "transform"}},
        {u"style", {}, {"id", "type", "media", "title"}},
    };
    for (const Case& c : cases) {
        const auto cache = store_->GetNamespaceCache(kSvg)->GetElementCache(c.element);
        ASSERT_NE(cache, nullptr);
        for (const std::string& name : c.implemented) {
            const auto entry = cache->LookupAttribute(System::String(name.c_str()));
            EXPECT_TRUE(!entry.missing && entry.implemented) << Utf8(c.element) << " " << name;
        }
        for (const std::string& name : c.unimplemented) {
            const auto entry = cache->LookupAttribute(System::String(name.c_str()));
            EXPECT_TRUE(!entry.missing && !entry.implemented) << Utf8(c.element) << " " << name;
        }
    }
}

TEST_F(DrawingSchema, ValidatesTheModulesElementTypes) {
    ScopedListener listener(new RecordingListener(WarningsOnly));
    const auto validator = CreateXSchema(*store_)->CreateValidator();
    const SourcePosition at(System::String(u"icon.svg"), 2, 3);
    Validate(*validator, TypeOf(u"rect"), nullptr, u"width", at);
    Validate(*validator, TypeOf(u"rect"), nullptr, u"transform", at);
    Validate(*validator, TypeOf(u"circle"), nullptr, u"x1", at);
    Validate(*validator, TypeOf(u"style"), nullptr, u"fill", at);
    Validate(*validator, TypeOf(u"text"), kXmlNamespace, u"space", at);
    EXPECT_EQ(listener->messages,
              (std::vector<Message>{
                  {2,
                   u"icon.svg (2,3):Attribute 'transform' is not yet implemented for element "
                   u"'svg:rect'."},
                  {2, u"icon.svg (2,3):Attribute 'x1' is not valid for element 'svg:circle'."},
                  {2, u"icon.svg (2,3):Attribute 'fill' is not valid for element 'svg:style'."}}));
}

// The loader hands the validator each attribute with its namespace and the
// name it was written with: editor attributes and the XML namespace's are
// not reported, the module's own are, by the names the document uses.
TEST_F(DrawingSchema, AStartTagIsValidatedByTheNamesItWrites) {
    ScopedListener listener(new RecordingListener(WarningsOnly));
    const auto validator = CreateXSchema(*store_)->CreateValidator();
    XmlNamespace* svg = LookupNamespace(System::String(kSvg));
    ASSERT_NE(svg, nullptr);
    SmartPtr<XmlObject> rect(svg->CreateObject(nullptr, u"rect"));
    ASSERT_TRUE(rect);
    const std::u16string inkscape = u"http://www.inkscape.org/namespaces/inkscape";
    auto attributes = CreateSaxAttributes();
    attributes->addAttribute(u"", u"width", u"width", u"CDATA", u"4");
    attributes->addAttribute(inkscape, u"label", u"inkscape:label", u"CDATA", u"Layer 1");
    attributes->addAttribute(inkscape, u"x1", u"inkscape:x1", u"CDATA", u"1");
    attributes->addAttribute(kXmlNamespace, u"space", u"xml:space", u"CDATA", u"preserve");
    attributes->addAttribute(kSvg, u"x1", u"s:x1", u"CDATA", u"1");
    attributes->addAttribute(u"", u"transform", u"transform", u"CDATA", u"scale(2)");
    platform::com::ComPtr<platform::xml::ISAXAttributes> list;
    ASSERT_TRUE(platform::com::Succeeded(attributes.As(list)));
    const SourcePosition at(System::String(u"icon.svg"), 4, 2);
    ASSERT_TRUE(BindAttributes(*rect->GetElementTypeInfo(), rect.Get(), rect.Get(), kSvg, u"rect",
                               u"rect", list.Get(), validator.Get(), at));
    EXPECT_EQ(listener->messages,
              (std::vector<Message>{
                  {2, u"icon.svg (4,2):Attribute 's:x1' is not valid for element 'svg:rect'."},
                  {2,
                   u"icon.svg (4,2):Attribute 'transform' is not yet implemented for element "
                   u"'svg:rect'."}}));
}

// The process-wide store of a program that carries schema documents as its
// own resources, and of one that carries none.
class SchemaProgram : public testing::Test {
protected:
    ChildResult Run(const std::string& program, bool timing) {
        if (timing) {
            RegKey key(RegKey::CurrentUser(), (std::u16string(kSettingsRootPath) + u"Core").c_str(),
                       true);
            EXPECT_TRUE(key.SetString(u"Log Trace Diagnostics", System::String(u"true")));
        }
        platform::ResetRegistryConnections();
        const ChildResult result =
            RunChild(std::string(COREKIT_TEST_PROGRAM_DIR) + "/" + program, {}, env);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    }

    HiveEnvironment hives;
    std::map<std::string, std::string>& env = hives.env;
};

TEST_F(SchemaProgram, LoadsItsOwnResourcesOnce) {
    // The four identifiers it does not carry are one trace.
    const std::string expected =
        "module=yes\n"
        "3 Error loading validation schema; resource not found.\n"
        "document=yes same=1\n"
        "root a urn:test:a doc\n"
        "root b urn:test:b sheet\n"
        "root c urn:test:c \n"
        "2 probe.xml (2,5):Attribute 'y' is not valid for element 'a:doc'.\n"
        "timing=0 elapsed=zero\n";
    EXPECT_EQ(Run("schema_probe", false).out, expected);
}

TEST_F(SchemaProgram, TimesItsChecksWhenTraceDiagnosticsWereOnAtStartUp) {
    const std::string out = Run("schema_probe", true).out;
    EXPECT_NE(out.find("timing=1 elapsed=positive\n"), std::string::npos) << out;
}

TEST_F(SchemaProgram, WithoutResourcesNothingLoadsAndNothingIsLogged) {
    EXPECT_EQ(Run("schema_probe_bare", false).out,
              "module=none\ndocument=none same=1\ntiming=0 elapsed=zero\n");
}

}  // namespace
