// XSchemaValidator: checks, while a document loads, that each attribute the
// loader binds is one the schema allows for its element and that the module
// implements it. It never rejects anything: a finding is one warning with
// the start tag's position, and loading goes on.
//
//     "Attribute '%s' is not valid for element '%s:%s'."
//     "Attribute '%s' is not yet implemented for element '%s:%s'."
//
// naming the attribute as the document writes it (inkscape:label), then the
// element with the prefix its class declares. An attribute without a
// namespace or in the element's own is checked when the schema defines the
// element: its local name is looked up among the element's attributes. An
// attribute of another namespace is checked against the section of its own
// namespace, when the store has one: valid when that section defines an
// attribute of its local name; without such a section (an editor's
// namespace, say) it is not checked. Attributes in the XML namespace
// (xml:lang, xml:space, xml:id, xml:base) never are. A check reads the
// store's lookup tables, which are built on the first check; no XPath, no
// lock and no allocation afterwards (but for remembering a namespace URI of
// a foreign attribute the first time it is met).
// The validator remembers the element tables of the element types it saw
// last (a few, by the address of their names): a start tag's attributes
// come one after the other, and a document's elements alternate between a
// handful of types. It also remembers the answers for the short attribute
// names it met last, by element table and name text, so that the attributes
// a document repeats on every element are not hashed and looked up again.
//
// With "Validate Values" on as well, the loader hands it every start tag for
// the checks of XSchemaStartTagChecker (allowed values, required attributes,
// allowed children), which it makes on the first one.
//
// The loader makes one validator per load (IXSchema::CreateValidator) and
// calls it only while "Enable Validation" is on. With timing on ("Core" /
// "Log Trace Diagnostics" at start-up), it adds up the time its checks take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "modules/system/Export.h"
#include "services/SourcePosition.h"
#include "xml/model/RefObject.h"

namespace platform::xml {
class ISAXAttributes;
}
class SchemaStore;
class XSchemaStartTagChecker;
class XmlElementTypeInfo;
class XmlXSchemaElementCache;
class XmlXSchemaNamespaceCache;

class COREKIT_API XSchemaValidator : public RefObject {
public:
    XSchemaValidator(SchemaStore* store, bool timing);

    // A hook for every element the loader creates; every element is
    // accepted.
    void ValidateElement(const XmlElementTypeInfo* parentType, const char16_t* namespaceUri,
                         std::size_t namespaceUriCount, const char16_t* localName,
                         std::size_t localNameCount, const SourcePosition& position);

    // Checks an attribute of a start tag of an element of `elementType`:
    // `namespaceUri` is the attribute's own (empty when it has none),
    // `qualifiedName` its name as written, which a warning gives (the local
    // name when empty). Errors of the first build of the lookup tables
    // travel out of here.
    void ValidateAttribute(const XmlElementTypeInfo& elementType, std::u16string_view namespaceUri,
                           std::u16string_view localName, std::u16string_view qualifiedName,
                           const SourcePosition& position);
    // The same, with the local name as the name written.
    void ValidateAttribute(const XmlElementTypeInfo& elementType, const char16_t* namespaceUri,
                           std::size_t namespaceUriCount, const char16_t* localName,
                           std::size_t localNameCount, const SourcePosition& position);

    // The start-tag checks of "LXml" / "Validate Values": allowed values,
    // required attributes, allowed children (XSchemaStartTagChecker). The
    // loader calls this for every start tag of the document, in document
    // order, and ValidateEndTag for every end tag, while both that setting
    // and "Enable Validation" are on; never otherwise, so the checks cost
    // nothing when they are off. Errors of the first build of the rules
    // travel out of here.
    void ValidateStartTag(std::u16string_view namespaceUri, std::u16string_view localName,
                          std::u16string_view qualifiedName,
                          platform::xml::ISAXAttributes* attributes,
                          const SourcePosition& position);
    void ValidateEndTag() noexcept;

    ~XSchemaValidator() override;

    // The time spent in ValidateAttribute and ValidateStartTag while timing
    // is on.
    double GetElapsedSeconds() const noexcept { return elapsed_; }
    // The attributes this validator checked against a schema definition.
    std::uint64_t GetCheckCount() const noexcept { return checks_; }
    // The attributes checked by every validator that has been destroyed, for
    // tools and benchmarks that count what a load validated.
    static std::uint64_t TotalCheckCount() noexcept;
    bool IsTiming() const noexcept { return timing_; }

private:
    struct Remembered {
        std::u16string_view namespaceUri;
        std::u16string_view localName;
        const XmlXSchemaElementCache* cache = nullptr;
        bool valid = false;
    };
    static constexpr std::size_t kRemembered = 16;

    // The section of a foreign attribute's namespace, or null when the
    // store has none; the URI is a copy (the attribute list's text does not
    // last).
    struct ForeignNamespace {
        std::u16string uri;
        const XmlXSchemaNamespaceCache* cache = nullptr;
        bool valid = false;
    };
    static constexpr std::size_t kForeignNamespaces = 4;

    // An answer for one attribute name of one table (an element's, or a
    // section's definitions for foreign attributes); names longer than
    // kAnswerNameUnits are always looked up.
    static constexpr std::size_t kAnswerNameUnits = 12;
    struct Answer {
        const void* cache = nullptr;
        std::uint8_t finding = 0;
        std::uint8_t nameLength = 0;
        char16_t name[kAnswerNameUnits] = {};
    };
    // Two places in each of kAnswerSets sets.
    static constexpr std::size_t kAnswerSets = 64;

    // The element's lookup table, or null when its element is not checked.
    const XmlXSchemaElementCache* ElementCacheOf(const XmlElementTypeInfo& elementType);
    // The same, asking the store for a type not remembered.
    const XmlXSchemaElementCache* RememberElementCache(const XmlElementTypeInfo& elementType);
    // The section of a foreign namespace, or null.
    const XmlXSchemaNamespaceCache* ForeignNamespaceCache(std::u16string_view namespaceUri);
    // What the table says about the attribute `name`: 0 when the element
    // takes it, 1 when it does not, 2 when the module does not implement it.
    // `table` is an element's table or, for a foreign attribute, the
    // section of its namespace.
    template <class Table>
    std::uint8_t Check(const Table& table, std::u16string_view name);
    // The same, from the table, remembered for the next time.
    template <class Table>
    std::uint8_t Learn(const Table& table, std::u16string_view name);
    // ValidateAttribute with the clock running.
    void ValidateAttributeTimed(const XmlElementTypeInfo& elementType,
                                std::u16string_view namespaceUri, std::u16string_view name,
                                std::u16string_view qualifiedName, const SourcePosition& position);
    // The check itself: true and the finding when there is one.
    bool Validate(const XmlElementTypeInfo& elementType, std::u16string_view namespaceUri,
                  std::u16string_view name, std::uint8_t& finding);
    // Validate for an attribute of another namespace than the element's.
    bool ValidateForeign(std::u16string_view namespaceUri, std::u16string_view name,
                         std::uint8_t& finding);

    SchemaStore* store_;
    Remembered remembered_[kRemembered];
    // The place of the element type met last, tried before any other
    // (kRemembered: none yet).
    std::size_t last_ = kRemembered;
    ForeignNamespace foreign_[kForeignNamespaces];
    std::size_t nextForeign_ = 0;
    Answer answers_[kAnswerSets][2];
    // Made on the first start-tag check.
    std::unique_ptr<XSchemaStartTagChecker> startTags_;
    double elapsed_ = 0.0;
    std::uint64_t checks_ = 0;
    bool timing_;
};
