// XSchemaValidator: checks, while a document loads, that each attribute the
// loader binds is one the schema allows for its element and that the module
// implements it. It never rejects anything: a finding is one warning with
// the start tag's position, and loading goes on.
//
//     "Attribute '%s' is not valid for element '%s:%s'."
//     "Attribute '%s' is not yet implemented for element '%s:%s'."
//
// Only elements whose namespace and name the schema defines are checked;
// attributes in the XML namespace (xml:lang, ...) never are. The attribute's
// own namespace plays no other part: its local name is looked up among the
// element's attributes. A check reads the store's lookup tables, which are
// built on the first check; no XPath, no lock and no allocation afterwards.
// The validator remembers the element tables of the element types it saw
// last (a few, by the address of their names): a start tag's attributes
// come one after the other, and a document's elements alternate between a
// handful of types.
//
// The loader makes one validator per load (IXSchema::CreateValidator) and
// calls it only while "Enable Validation" is on. With timing on ("Core" /
// "Log Trace Diagnostics" at start-up), it adds up the time its checks take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/SourcePosition.h"
#include "xml/model/RefObject.h"

class SchemaStore;
class XmlElementTypeInfo;
class XmlXSchemaElementCache;

class XSchemaValidator : public RefObject {
public:
    XSchemaValidator(SchemaStore* store, bool timing);

    // A hook for every element the loader creates; every element is
    // accepted.
    void ValidateElement(const XmlElementTypeInfo* parentType, const char16_t* namespaceUri,
                         std::size_t namespaceUriCount, const char16_t* localName,
                         std::size_t localNameCount, const SourcePosition& position);

    // Errors of the first build of the lookup tables travel out of here.
    void ValidateAttribute(const XmlElementTypeInfo& elementType, const char16_t* namespaceUri,
                           std::size_t namespaceUriCount, const char16_t* localName,
                           std::size_t localNameCount, const SourcePosition& position);

    ~XSchemaValidator() override;

    // The time spent in ValidateAttribute while timing is on.
    double GetElapsedSeconds() const noexcept { return elapsed_; }
    // The attributes this validator checked against a schema definition.
    std::uint64_t GetCheckCount() const noexcept { return checks_; }
    // The attributes checked by every validator that has been destroyed, for
    // tools and benchmarks that count what a load validated.
    static std::uint64_t TotalCheckCount() noexcept;
    bool IsTiming() const noexcept { return timing_; }

private:
    // The element's lookup table, or null when its element is not checked.
    const XmlXSchemaElementCache* ElementCacheOf(const XmlElementTypeInfo& elementType);

    struct Remembered {
        std::u16string_view namespaceUri;
        std::u16string_view localName;
        const XmlXSchemaElementCache* cache = nullptr;
        bool valid = false;
    };
    static constexpr std::size_t kRemembered = 16;

    SchemaStore* store_;
    Remembered remembered_[kRemembered];
    double elapsed_ = 0.0;
    std::uint64_t checks_ = 0;
    bool timing_;
};
