// The start-tag checks of "LXml" / "Validate Values": allowed values,
// required attributes and allowed children. Through real loads in
// strict_probe, which carries the schema tests/fixtures/schema/strict.xml
// and reads its settings from the hives; and the rules the store builds for
// them, read against what the enumerators say of the same schemas.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HiveEnvironment.h"
#include "SchemaFixture.h"
#include "modules/system/RegKey.h"
#include "platform/Utf8.h"
#include "services/Settings.h"
#include "xml/schema/XSchema.h"
#include "xml/schema/XSchemaAttributeValuesEnumerator.h"
#include "xml/schema/XSchemaElementAttributesEnumerator.h"
#include "xml/schema/XSchemaElementContentEnumerator.h"
#include "xml/schema/XSchemaElementRules.h"
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"
#include "xml/schema/XSchemaNamespaceRules.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"

namespace {

using namespace schematest;
using Lines = std::vector<std::string>;

const std::string kProbe = std::string(COREKIT_TEST_PROGRAM_DIR) + "/strict_probe";

// A document of the probe's namespace around `body`.
std::string Doc(const std::string& body, const std::string& attributes = " version='1'") {
    return "<doc xmlns='urn:test:strict' xmlns:o='urn:test:other'" + attributes + ">" + body +
           "</doc>";
}

bool IsStartTagFinding(const std::string& line) {
    return line.starts_with("Value '") || line.starts_with("Required attribute '") ||
           line.starts_with("Element '");
}

class StartTagChecks : public testing::Test {
protected:
    void Set(const char16_t* name, const char16_t* value) {
        RegKey key(RegKey::CurrentUser(), (std::u16string(kSettingsRootPath) + u"LXml").c_str(),
                   true);
        ASSERT_TRUE(key.SetString(name, System::String(value)));
    }

    // The messages of each document's load, without their position prefix
    // (the full lines in `full`).
    std::vector<Lines> Load(const std::vector<std::string>& documents, Lines* full = nullptr) {
        platform::ResetRegistryConnections();
        const ChildResult r = RunChild(kProbe, documents, hives.env);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<Lines> loads;
        // "2 #text (line,column):message"
        const std::string prefix = "2 #text (";
        std::size_t start = 0;
        while (start < r.out.size()) {
            const std::size_t end = r.out.find('\n', start);
            const std::string line = r.out.substr(start, end - start);
            start = end == std::string::npos ? r.out.size() : end + 1;
            const std::size_t message = line.find("):");
            if (line.starts_with("== ")) {
                loads.emplace_back();
            } else if (!loads.empty() && line.starts_with(prefix) && message != std::string::npos) {
                loads.back().push_back(line.substr(message + 2));
                if (full)
                    full->push_back(line);
            } else {
                ADD_FAILURE() << "unexpected line: " << line;
            }
        }
        EXPECT_EQ(loads.size(), documents.size()) << r.out;
        return loads;
    }

    HiveEnvironment hives;
};

TEST_F(StartTagChecks, EachCheckOnEveryKindOfElementWhileTheSettingIsOn) {
    struct Case {
        std::string document;
        Lines findings;
    };
    const std::string item = "<item o:tone='warm'";
    const Case cases[] = {
        // Values: an enumeration compared as written, with the white space
        // around it dropped; one marked ignore-case; an empty item.
        {Doc(item + " mode='fast'/>" + item + " mode=' slow&#10;'/>"), {}},
        // A long value is cut in the warning.
        {Doc(item + " mode='medium'/>" + item + " mode='Fast'/>" + item + " mode='" +
             std::string(100, 'x') + "'/>"),
         {"Value 'medium' is not valid for attribute 'mode' of element 's:item'.",
          "Value 'Fast' is not valid for attribute 'mode' of element 's:item'.",
          "Value '" + std::string(77, 'x') +
              "...' is not valid for attribute 'mode' of element 's:item'."}},
        {Doc("<free kind='ALPHA'/><free kind='Beta '/><free kind=''/><free kind='gamma'/>"),
         {"Value 'gamma' is not valid for attribute 'kind' of element 's:free'."}},
        // An enumeration with free text is not checked, nor an attribute the
        // element does not take; a group member's is.
        {Doc("<free mode='nonsense'/>", " version='1' align='anything'"), {}},
        {Doc(item + " state='dim'/>"),
         {"Value 'dim' is not valid for attribute 'state' of element 's:item'."}},
        // An attribute of another namespace is checked against its own
        // section on any element, named as written; the XML namespace's
        // never; the element's own namespace with a prefix is its own.
        {Doc("<x:thing xmlns:x='urn:elsewhere' o:tone='hot'/>" + item + " xml:space='bogus'/>" +
             item + " s:mode='quick' xmlns:s='urn:test:strict'/>"),
         {"Value 'hot' is not valid for attribute 'o:tone' of element 'x:thing'.",
          "Value 'quick' is not valid for attribute 's:mode' of element 's:item'."}},
        // Required attributes, of the element's own namespace and of
        // another; the same local name without the namespace is not it.
        {Doc("<item/><item o:tone='cold'/>"),
         {"Required attribute 'o:tone' is missing from element 's:item'."}},
        {Doc("", " align='left'"),
         {"Required attribute 'version' is missing from element 's:doc'."}},
        // Children: listed ones, of another section too, and one listed
        // without a definition; an element of a namespace without a
        // section is never reported.
        {Doc("<item o:tone='warm'><item o:tone='warm'/><leaf/></item><o:ext/><undefined/>"
             "<x:any xmlns:x='urn:elsewhere'><x:more/></x:any>"),
         {}},
        // The children of an element the schema does not define are not
        // placed, but their own attributes are checked.
        {Doc("<o:other/><nothing><item/></nothing>"),
         {"Element 'o:other' is not allowed in element 's:doc'.",
          "Element 's:nothing' is not allowed in element 's:doc'.",
          "Required attribute 'o:tone' is missing from element 's:item'."}},
        // No content list takes anything; an empty one nothing.
        {Doc("<free><doc version='2'/><x/></free><leaf><item o:tone='warm'/></leaf>"),
         {"Element 's:item' is not allowed in element 's:leaf'."}},
        // Inside captured content (free), and below an element whose class
        // keeps no unknown children (item), where the load skips it.
        {Doc("<free><item o:tone='warm'><item/></item></free>" + item +
             "><free kind='no'/></item>"),
         {"Required attribute 'o:tone' is missing from element 's:item'.",
          "Element 's:free' is not allowed in element 's:item'.",
          "Value 'no' is not valid for attribute 'kind' of element 's:free'."}},
        // An element without a namespace counts as one of its parent's.
        {Doc(item + "><leaf xmlns=''/><free xmlns=''/></item>"),
         {"Element 's:free' is not allowed in element 's:item'."}},
    };
    std::vector<std::string> documents;
    for (const Case& c : cases)
        documents.push_back(c.document);

    Set(u"Validate Values", u"true");
    const std::vector<Lines> on = Load(documents);
    ASSERT_EQ(on.size(), std::size(cases));
    Set(u"Validate Values", u"false");
    const std::vector<Lines> off = Load(documents);
    ASSERT_EQ(off.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Lines findings;
        Lines others;
        for (const std::string& line : on[i])
            (IsStartTagFinding(line) ? findings : others).push_back(line);
        EXPECT_EQ(findings, cases[i].findings) << cases[i].document;
        // The name check is the same either way; off, nothing else.
        EXPECT_EQ(off[i], others) << cases[i].document;
    }
}

TEST_F(StartTagChecks, WarningsCarryTheStartTagsPositionAndComeBeforeTheNameChecks) {
    Set(u"Validate Values", u"true");
    Lines full;
    Load({"<doc xmlns='urn:test:strict'>\n  <item mode='x' wrong='1'/>\n</doc>"}, &full);
    EXPECT_EQ(full, (Lines{
                        "2 #text (1,29):Required attribute 'version' is missing from element "
                        "'s:doc'.",
                        "2 #text (2,27):Value 'x' is not valid for attribute 'mode' of element "
                        "'s:item'.",
                        "2 #text (2,27):Required attribute 'o:tone' is missing from element "
                        "'s:item'.",
                        "2 #text (2,27):Attribute 'wrong' is not valid for element 's:item'.",
                    }));
}

TEST_F(StartTagChecks, OnlyWhileValidationIsOn) {
    Set(u"Validate Values", u"true");
    Set(u"Enable Validation", u"false");
    const std::vector<Lines> loads = Load({Doc("<o:other/><item mode='x'/>", "")});
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], Lines{});
}

// The rules are read from the section directly, not through the
// enumerators; for every element they say what the enumerators say of the
// same schema: the values of its attributes whose type is an enumeration
// only, the attributes referenced as required, and the children of its
// content list (which the enumerator ends at the first it finds no
// definition for).
TEST(StartTagRules, AgreeWithTheEnumeratorsOnEveryElement) {
    const struct {
        const char* module;
        std::vector<const char16_t*> namespaces;
    } stores[] = {{"fixture", {u"urn:test:a", u"urn:test:b", u"urn:test:c"}},
                  {"strict", {u"urn:test:strict", u"urn:test:other"}},
                  {"drawing", {u"http://www.w3.org/2000/svg"}}};
    for (const auto& [module, namespaces] : stores) {
        auto store = LoadedStoreOn(module);
        const auto schema = CreateXSchema(*store);
        std::map<std::u16string, std::u16string> uris;  // by prefix
        const auto sections = schema->GetRootElements();
        while (sections->MoveNext())
            uris.try_emplace(std::u16string(sections->GetPrefix().View()),
                             std::u16string(sections->GetNamespace().View()));
        for (const char16_t* uri : namespaces) {
            const System::String ns(uri);
            const XSchemaNamespaceRules* rules = store->GetNamespaceRules(uri);
            ASSERT_NE(rules, nullptr) << module;
            // They depend on the name only: asked once per name.
            std::map<std::u16string, std::pair<Lines, bool>> valuesOf;
            const auto elements = schema->GetNamespaceElements(ns);
            while (elements->MoveNext()) {
                const System::String name = elements->GetName();
                const XSchemaElementRules* element = rules->GetElement(name.View());
                ASSERT_NE(element, nullptr) << U8(name);
                std::set<std::u16string> seen;
                Lines required;
                const auto attributes = schema->GetElementAttributes(ns, name);
                while (attributes->MoveNext()) {
                    const std::u16string attribute(attributes->GetName().View());
                    if (!seen.insert(attribute).second)
                        continue;
                    if (attributes->IsRequired())
                        required.push_back(platform::ToUtf8(attribute));
                    // The values enumerator: items, and roles of free text.
                    auto [known, added] = valuesOf.try_emplace(attribute);
                    auto& [items, freeText] = known->second;
                    const auto values =
                        added ? schema->GetAttributeValues(ns, System::String(attribute)) : nullptr;
                    while (values && values->MoveNext()) {
                        freeText = freeText || values->IsStringType();
                        items.push_back(U8(values->GetValue()));
                    }
                    const XSchemaValueSet* set = element->ValuesOf(attribute);
                    EXPECT_EQ(set != nullptr, !freeText && !items.empty())
                        << U8(name) << " " << platform::ToUtf8(attribute);
                    if (!set)
                        continue;
                    for (const std::string& value : items)
                        EXPECT_TRUE(set->Allows(platform::ToUtf16(value))) << value;
                    EXPECT_FALSE(set->Allows(u"-not-a-value-"));
                }
                Lines rulesRequired;
                for (const auto& attribute : element->Required())
                    rulesRequired.push_back(platform::ToUtf8(attribute.name));
                EXPECT_EQ(rulesRequired, required) << U8(name);
                const auto children = schema->GetElementContent(ns, name);
                bool any = false;
                while (children->MoveNext()) {
                    any = true;
                    const std::u16string& childUri =
                        uris[std::u16string(children->GetPrefix().View())];
                    EXPECT_TRUE(element->AllowsChild(childUri == rules->Uri() ? u"" : childUri,
                                                     children->GetName().View()))
                        << U8(name) << " " << U8(children->GetName());
                }
                EXPECT_TRUE(!any || element->ListsContent()) << U8(name);
            }
        }
    }
}

// What the rules cannot resolve they leave out: the build of a schema the
// name check's tables fail on goes through.
TEST(StartTagRules, ABrokenSchemaLeavesOutWhatItCannotResolve) {
    auto store = LoadedStoreOn("broken");
    const XSchemaNamespaceRules* bad = store->GetNamespaceRules(u"urn:test:bad");
    ASSERT_NE(bad, nullptr);
    const XSchemaElementRules* e = bad->GetElement(u"e");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->ListsContent());
    EXPECT_FALSE(e->AllowsChild(u"", u""));
    EXPECT_TRUE(e->Required().empty());
    const XSchemaNamespaceRules* noPrefix = store->GetNamespaceRules(u"urn:test:noprefix");
    ASSERT_NE(noPrefix, nullptr);
    EXPECT_EQ(noPrefix->Prefix(), u"");
    EXPECT_NE(noPrefix->GetElement(u"e"), nullptr);
    EXPECT_EQ(store->GetNamespaceRules(u"urn:test:none"), nullptr);
}

}  // namespace
