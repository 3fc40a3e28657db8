// XSchemaTableBuilder: makes the validator's lookup tables
// (XmlXSchemaNamespaceCache) from the merged schema document. The store
// makes one for its build, under its lock, and asks it for the tables of
// each section in turn; and, for the first start-tag check, another for
// the start-tag rules (BuildRules).
//
// The tables hold what the element-attributes enumerator yields for each
// element, first entry of a name winning, and a build fails with the error
// the enumerator would raise, at the same point. The builder gets there
// without the enumerator's queries by name, which read the whole section
// for every element: each section is indexed once (XSchemaSectionIndex),
// when the first reference needs it, and an element's references are read
// from one query over all the section's elements. A name that a query by
// name would take as written but cannot match exactly (an apostrophe ends
// the query's string literal; a long name overflows the query) is left to
// the enumerators' queries, so such an element is read exactly as they read
// it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/model/SmartPtr.h"
#include "xml/schema/XSchemaSectionIndex.h"

class XSchemaElementRules;
class XSchemaNamespaceRules;
class XmlXSchemaElementCache;
class XmlXSchemaNamespaceCache;

class COREKIT_API XSchemaTableBuilder {
public:
    // Reads the list of sections (xs:validate/xs:namespace) of `document`.
    explicit XSchemaTableBuilder(platform::xml::IXMLDOMDocument2* document);
    ~XSchemaTableBuilder();

    XSchemaTableBuilder(const XSchemaTableBuilder&) = delete;
    XSchemaTableBuilder& operator=(const XSchemaTableBuilder&) = delete;

    std::size_t SectionCount() const noexcept { return sections_.size(); }
    platform::xml::IXMLDOMNode* Section(std::size_t at) const { return sections_[at].node.Get(); }

    // The tables of the section at `at`, the first section whose URI is
    // `uri`. Raises what the enumerators would raise reading the section:
    // DISP_E_TYPEMISMATCH for a missing required value (the section's
    // prefix, an element's or a reference's name), E_POINTER for a
    // reference to a prefix that names no section.
    SmartPtr<XmlXSchemaNamespaceCache> Build(std::size_t at, const System::String& uri);

    // The start-tag rules of the section at `at` (see XSchemaNamespaceRules),
    // read from the section directly rather than as the enumerators would:
    // what they cannot resolve (a reference to a prefix that names no
    // section, an entry without its name) is left out instead of failing
    // the build. Raises only for a failing DOM call or allocation.
    // The allowed values the rules point to go to `keep`, which must
    // outlive the rules.
    SmartPtr<XSchemaNamespaceRules> BuildRules(std::size_t at, const System::String& uri,
                                               std::vector<std::unique_ptr<XSchemaValueSet>>& keep);

private:
    struct SectionEntry {
        platform::com::ComPtr<platform::xml::IXMLDOMNode> node;
        std::unique_ptr<XSchemaSectionIndex> index;  // made on first use
    };
    struct Reference {
        System::String name;
        System::String prefix;    // null: the element's own section
        bool implemented = true;  // read for the lookup tables only
        bool required = false;    // read for the rules only
    };
    // A child the content lists.
    struct ContentItem {
        System::String name;
        System::String prefix;  // null: the element's own section
    };
    // What the elements of one name refer to, in document order; the
    // content only when read for the rules.
    struct ElementReferences {
        std::vector<Reference> references;
        std::vector<System::String> groups;
        bool listsContent = false;
        std::vector<ContentItem> content;
    };
    struct SectionElements {
        std::vector<System::String> names;  // every element, in document order
        std::map<std::u16string, ElementReferences, std::less<>> byName;
    };

    XSchemaSectionIndex& IndexOf(std::size_t at);
    // The index with the values of its enumerated attributes read.
    const XSchemaSectionIndex& RulesIndexOf(std::size_t at,
                                            std::vector<std::unique_ptr<XSchemaValueSet>>& keep);
    // With `forRules`, also the `required` flags and the content.
    SectionElements ReadElements(platform::xml::IXMLDOMNode* section, bool forRules) const;
    // The URI of the section at `at`, empty when it has none.
    std::u16string UriOf(std::size_t at) const;
    void FillRules(XSchemaElementRules& rules, const ElementReferences& element, std::size_t at,
                   std::vector<std::unique_ptr<XSchemaValueSet>>& keep);
    // False when a name the enumerator puts into a query is not fit for one:
    // the caller then fills the element by the enumerator.
    bool FillElement(XmlXSchemaElementCache& cache, const ElementReferences& element,
                     std::size_t at);

    platform::com::ComPtr<platform::xml::IXMLDOMDocument2> document_;
    std::vector<SectionEntry> sections_;
    // The first section of each prefix: what a reference's `namespace`
    // names.
    std::map<std::u16string, std::size_t, std::less<>> sectionsByPrefix_;
};
