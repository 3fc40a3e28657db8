// The schema store and the schema query interface, on schema documents that
// resource modules carry.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "RecordingListener.h"
#include "SchemaFixture.h"
#include "xml/schema/FormatQuery.h"
#include "xml/schema/XSchema.h"
#include "xml/schema/XSchemaAttributeValuesEnumerator.h"
#include "xml/schema/XSchemaElementAttributesEnumerator.h"
#include "xml/schema/XSchemaElementContentEnumerator.h"
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"

namespace {

using namespace schematest;
using platform::com::DISP_E_TYPEMISMATCH;
using platform::com::E_INVALIDARG;
using platform::com::E_POINTER;
using Message = RecordingListener::Message;
using Lines = std::vector<std::string>;

const std::u16string kNotFound = u"Error loading validation schema; resource not found.";

TEST(SchemaStore, LoadsOnceAndMergesTheFirstSectionOfEachFurtherDocument) {
    ScopedListener listener(new RecordingListener);
    auto store = StoreOn("fixture");
    EXPECT_TRUE(listener->messages.empty()) << "nothing happens before the first query";

    const auto document = store->GetDocument();
    ASSERT_TRUE(document);
    // 103 and 105 load; that 104, 106, 107 and 108 are missing is one trace.
    EXPECT_EQ(listener->messages, (std::vector<Message>{{3, kNotFound}}));
    EXPECT_EQ(store->GetDocument().Get(), document.Get());
    EXPECT_EQ(listener->messages.size(), 1u) << "the second query loads nothing";

    // Document 103's own sections, then the first section of 105 only.
    EXPECT_EQ(Elements(CreateXSchema(*store)->GetRootElements()),
              (Lines{"doc a urn:test:a", "sheet b urn:test:b", " c urn:test:c"}));
}

TEST(SchemaStore, ADocumentThatDoesNotParseIsSkipped) {
    ScopedListener listener(new RecordingListener);
    auto store = StoreOn("unparsable");
    ASSERT_TRUE(store->GetDocument());
    ASSERT_EQ(listener->messages.size(), 2u);
    const std::u16string& first = listener->messages[0].text;
    EXPECT_EQ(first.rfind(u"Error loading validation schema: ", 0), 0u) << Utf8(first);
    EXPECT_NE(first.find(u"(line 3, column"), std::u16string::npos) << Utf8(first);
    EXPECT_EQ(listener->messages[0].kind, 2);
    EXPECT_EQ(listener->messages[1], (Message{3, kNotFound}));
    // Document 104 became the merged one.
    EXPECT_EQ(Elements(CreateXSchema(*store)->GetRootElements()),
              (Lines{"doc a urn:test:a", "sheet b urn:test:b"}));
}

TEST(SchemaStore, AFurtherDocumentWithoutSectionsFailsTheMergeEachTime) {
    ScopedListener listener(new RecordingListener);
    auto store = StoreOn("no_section");
    EXPECT_EQ(ComErrorOf([&] { store->GetDocument(); }), E_POINTER);
    EXPECT_EQ(ComErrorOf([&] { store->GetDocument(); }), E_POINTER);
    // The documents loaded once: the missing resources, logged once.
    EXPECT_EQ(listener->messages, (std::vector<Message>{{3, kNotFound}}));
    EXPECT_EQ(ComErrorOf([&] { CreateXSchema(*store)->GetRootElements(); }), E_POINTER);
}

TEST(SchemaStore, WithoutAResourceModuleNothingLoadsAndNothingIsLogged) {
    ScopedListener listener(new RecordingListener);
    SchemaStore store(nullptr);
    EXPECT_FALSE(store.GetDocument());
    EXPECT_FALSE(store.GetDocument());
    EXPECT_EQ(store.GetNamespaceCache(u"urn:test:a"), nullptr);
    const auto schema = CreateXSchema(store);
    EXPECT_FALSE(schema->GetRootElements()->MoveNext());
    EXPECT_FALSE(schema->GetNamespaceElements(System::String(u"urn:test:a"))->MoveNext());
    EXPECT_EQ(U8(schema->GetAutoFill(System::String(u"urn:test:a"), System::String(u"doc"))), "");
    EXPECT_TRUE(listener->messages.empty());
}

// A module with resources, none of them a schema document: one warning,
// however often the store is asked.
TEST(SchemaStore, ResourcesWithoutASchemaDocumentAreOneWarning) {
    ScopedListener listener(new RecordingListener);
    auto store = StoreOn("no_schema");
    EXPECT_FALSE(store->GetDocument());
    EXPECT_FALSE(store->GetDocument());
    EXPECT_EQ(store->GetNamespaceCache(u"urn:test:a"), nullptr);
    EXPECT_EQ(listener->messages, (std::vector<Message>{{2, kNotFound}}));
}

TEST(SchemaStore, QueriesAreCutAt2047Units) {
    const System::String longName(std::u16string(3000, u'n'));
    const System::String query = FormatQuery(u"xs:element[@name='%s']", longName);
    EXPECT_EQ(query.View().size(), 2047u);
    EXPECT_EQ(query.View().substr(0, 19), u"xs:element[@name='n");
    EXPECT_EQ(
        U8(FormatQuery(u"a[@x='%s' and @y='%s']", System::String(u"1"), System::String(u"2"))),
        "a[@x='1' and @y='2']");
}

class SchemaQueries : public testing::Test {
protected:
    static void SetUpTestSuite() { store_ = StoreOn("fixture").release(); }
    static void TearDownTestSuite() {
        delete store_;
        store_ = nullptr;
    }
    SmartPtr<XSchema> Schema() { return CreateXSchema(*store_); }

    static SchemaStore* store_;
    const System::String a{u"urn:test:a"};
};
SchemaStore* SchemaQueries::store_ = nullptr;

System::String S(const char16_t* text) {
    return System::String(text);
}

TEST_F(SchemaQueries, NamespaceElementsInDocumentOrder) {
    EXPECT_EQ(Elements(Schema()->GetNamespaceElements(a)),
              (Lines{"doc a urn:test:a", "m a urn:test:a", "o a urn:test:a", "twice a urn:test:a",
                     "twice a urn:test:a", "last a urn:test:a"}));
    EXPECT_EQ(Elements(Schema()->GetNamespaceElements(S(u"urn:test:c"))),
              (Lines{"only c urn:test:c"}));
    EXPECT_EQ(Elements(Schema()->GetNamespaceElements(S(u"urn:test:d"))), Lines{})
        << "later sections of a further document are not merged";
    EXPECT_EQ(Elements(Schema()->GetNamespaceElements(S(u"urn:test:unknown"))), Lines{});
}

TEST_F(SchemaQueries, ContentEndsAtTheFirstChildWithoutDefinition) {
    struct Case {
        const char16_t* element;
        Lines expected;
    };
    const Case cases[] = {
        {u"doc", {"m a urn:test:a"}},  // n is not defined: o never comes
        // A child of another section reports that section's prefix and the
        // URI asked for.
        {u"m", {"ext b urn:test:a", "o a urn:test:a"}},
        {u"o", {}},
        {u"unknown", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Elements(Schema()->GetElementContent(a, S(c.element))), c.expected)
            << U8(S(c.element));
    EXPECT_EQ(Elements(Schema()->GetElementContent(S(u"urn:test:unknown"), S(u"doc"))), Lines{});
}

TEST_F(SchemaQueries, AttributesAreDirectReferencesThenGroupMembers) {
    struct Case {
        const char16_t* element;
        Lines expected;
    };
    const Case cases[] = {
        // y has no definition and is skipped; group members are plain.
        {u"doc", {"x required", "z extension unimplemented", "p", "q"}},
        // color is defined in section b; flags whose values differ in case
        // count as absent; q comes twice, as the group names it again.
        {u"m", {"q unimplemented", "color", "flags", "p", "q", "r"}},
        // Both definitions named "twice" are asked.
        {u"twice", {"x", "w"}},
        {u"last", {"x"}},
        {u"o", {}},
        {u"unknown", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Attributes(Schema()->GetElementAttributes(a, S(c.element))), c.expected)
            << U8(S(c.element));
}

TEST_F(SchemaQueries, AttributeValuesAreItemsThenRoles) {
    const auto values = Schema()->GetAttributeValues(a, S(u"align"));
    EXPECT_EQ(Values(values), (Lines{"left", "right", "length (string)"}));
    EXPECT_EQ(U8(values->GetPrefix()), "a");
    EXPECT_EQ(U8(values->GetNamespace()), "urn:test:a");
    EXPECT_EQ(Values(Schema()->GetAttributeValues(S(u"urn:test:b"), S(u"color"))),
              (Lines{"color (string)"}));
    EXPECT_EQ(Values(Schema()->GetAttributeValues(a, S(u"x"))), Lines{});
    EXPECT_EQ(Values(Schema()->GetAttributeValues(a, S(u"color"))), Lines{})
        << "attributes are looked up in the section asked";
}

TEST_F(SchemaQueries, AutoFill) {
    EXPECT_EQ(U8(Schema()->GetAutoFill(a, S(u"doc"))), "filled text");
    EXPECT_EQ(U8(Schema()->GetAutoFill(a, S(u"m"))), "");
    EXPECT_EQ(U8(Schema()->GetAutoFill(a, S(u"unknown"))), "");
    EXPECT_EQ(ComErrorOf([&] { Schema()->GetAutoFill(S(u"urn:test:unknown"), S(u"doc")); }),
              E_POINTER);
}

TEST_F(SchemaQueries, RootElementGettersNeedACurrentSection) {
    const auto roots = Schema()->GetRootElements();
    EXPECT_EQ(ComErrorOf([&] { roots->GetName(); }), E_POINTER);
    while (roots->MoveNext()) {
    }
    EXPECT_EQ(ComErrorOf([&] { roots->GetPrefix(); }), E_POINTER);
    // The other enumerators keep their last values.
    const auto elements = Schema()->GetNamespaceElements(S(u"urn:test:c"));
    EXPECT_EQ(U8(elements->GetName()), "");
    while (elements->MoveNext()) {
    }
    EXPECT_EQ(U8(elements->GetName()), "only");
}

TEST_F(SchemaQueries, EnumeratorsOutliveTheirSchemaObject) {
    SmartPtr<XSchemaNamespaceElementsEnumerator> elements;
    {
        SmartPtr<XSchema> schema = Schema();
        elements = schema->GetNamespaceElements(S(u"urn:test:b"));
    }
    EXPECT_EQ(Elements(elements), (Lines{"ext b urn:test:b", "sheet b urn:test:b"}));
}

TEST_F(SchemaQueries, NamesWithAnApostropheAreRefused) {
    // Substituted, such a name would select every definition.
    const System::String injected(u"x' or '1'='1");
    const auto schema = Schema();
    EXPECT_EQ(ComErrorOf([&] { schema->GetNamespaceElements(injected); }), E_INVALIDARG);
    EXPECT_EQ(ComErrorOf([&] { schema->GetElementContent(a, injected); }), E_INVALIDARG);
    EXPECT_EQ(ComErrorOf([&] { schema->GetElementAttributes(a, injected); }), E_INVALIDARG);
    EXPECT_EQ(ComErrorOf([&] { schema->GetElementAttributes(injected, S(u"doc")); }), E_INVALIDARG);
    EXPECT_EQ(ComErrorOf([&] { schema->GetAttributeValues(a, injected); }), E_INVALIDARG);
    EXPECT_EQ(ComErrorOf([&] { schema->GetAutoFill(a, injected); }), E_INVALIDARG);
    // Other characters go in as they are.
    EXPECT_EQ(Elements(schema->GetElementContent(a, S(u"d\"o<c"))), Lines{});
}

TEST(SchemaBrokenDocument, MissingRequiredValuesRaiseFromTheCallThatReadsThem) {
    auto store = StoreOn("broken");
    const auto schema = CreateXSchema(*store);
    const System::String bad(u"urn:test:bad");

    // A reference to a prefix that names no section, after a good one.
    const auto attributes = schema->GetElementAttributes(bad, System::String(u"e"));
    EXPECT_TRUE(attributes->MoveNext());
    EXPECT_EQ(ComErrorOf([&] { attributes->MoveNext(); }), E_POINTER);

    // A content child without a name.
    const auto content = schema->GetElementContent(bad, System::String(u"e"));
    EXPECT_EQ(ComErrorOf([&] { content->MoveNext(); }), DISP_E_TYPEMISMATCH);

    // An element definition without a name, after a good one.
    const auto elements = schema->GetNamespaceElements(bad);
    EXPECT_TRUE(elements->MoveNext());
    EXPECT_TRUE(elements->MoveNext());
    EXPECT_EQ(ComErrorOf([&] { elements->MoveNext(); }), DISP_E_TYPEMISMATCH);

    // An item written with a prefix is taken for a string type without role.
    const auto prefixed = schema->GetAttributeValues(bad, System::String(u"a"));
    EXPECT_EQ(ComErrorOf([&] { prefixed->MoveNext(); }), DISP_E_TYPEMISMATCH);
    const auto noRole = schema->GetAttributeValues(bad, System::String(u"b"));
    EXPECT_EQ(ComErrorOf([&] { noRole->MoveNext(); }), DISP_E_TYPEMISMATCH);

    // A section without prefix fails where its prefix is read.
    EXPECT_EQ(
        ComErrorOf([&] { schema->GetNamespaceElements(System::String(u"urn:test:noprefix")); }),
        DISP_E_TYPEMISMATCH);

    // The root enumerator reads each section as it is asked.
    const auto roots = schema->GetRootElements();
    Lines seen;
    while (roots->MoveNext()) {
        const auto uri = ComErrorOf([&] { seen.push_back(U8(roots->GetNamespace())); });
        const auto prefix = ComErrorOf([&] { roots->GetPrefix(); });
        seen.push_back(std::to_string(uri != 0) + std::to_string(prefix != 0));
    }
    EXPECT_EQ(seen, (Lines{"urn:test:good", "00", "urn:test:bad", "00", "10", "urn:test:noprefix",
                           "01"}));
}

// The first questions to a store that has loaded nothing come from eight
// threads at once: the documents load and merge once, and every thread gets
// the answers one thread alone gets.
TEST(SchemaQueriesConcurrent, EightThreadsAskTheFirstQuestionsAtOnce) {
    // Strings are shared copy-on-write without atomic counts: each thread
    // makes its own.
    const auto ask = [](SchemaStore& store) {
        const System::String a(u"urn:test:a");
        const SmartPtr<XSchema> schema = CreateXSchema(store);
        Lines answers = Elements(schema->GetRootElements());
        for (const Lines& more : {Elements(schema->GetNamespaceElements(a)),
                                  Elements(schema->GetElementContent(a, System::String(u"m"))),
                                  Attributes(schema->GetElementAttributes(a, System::String(u"m"))),
                                  Values(schema->GetAttributeValues(a, System::String(u"align")))})
            answers.insert(answers.end(), more.begin(), more.end());
        answers.push_back(U8(schema->GetAutoFill(a, System::String(u"doc"))));
        return answers;
    };
    const Lines serial = ask(*StoreOn("fixture"));
    ASSERT_EQ(serial.size(), 21u);

    ScopedListener listener(new RecordingListener);
    auto store = StoreOn("fixture");
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<Lines> answers(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            answers[i] = ask(*store);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(answers[i], serial) << "thread " << i;
    // The missing resources are traced once: the documents loaded once.
    EXPECT_EQ(listener->messages, (std::vector<Message>{{3, kNotFound}}));
}

}  // namespace
