// XSchemaStartTagChecker: the checks of "LXml" / "Validate Values" (and
// `xmldoc --strict`), made on every start tag of a document while it loads,
// whatever element classes the loader finds for it. Each finding is one
// warning with the start tag's position:
//
//     "Value '%s' is not valid for attribute '%s' of element '%s:%s'."
//     "Required attribute '%s' is missing from element '%s:%s'."
//     "Element '%s:%s' is not allowed in element '%s:%s'."
//
// naming the value and the attribute as the document writes them, and the
// elements with the prefix of their schema section (an element of a
// namespace without one, which only an attribute of another namespace can
// make the subject of a warning, as the document writes it).
//
// - A value is checked when the attribute is one the element takes and its
//   type is an enumeration only (XSchemaValueSet says how values compare);
//   an attribute of another namespace against the section of its namespace,
//   on any element; attributes in the XML namespace never.
// - The required attributes are those the element's definition references
//   with required="true".
// - A child is checked when its parent's definition has a content list and
//   the child's namespace has a schema section: it must be listed. Elements
//   of a namespace without a section (an editor's, RDF metadata) are never
//   reported, nor the children of an element without a content list or of
//   one the schema does not define.
//
// An element without a namespace counts as one of its parent's, as the
// loader takes it. The checker keeps the rules of the open elements on a
// stack, so the loader calls StartTag for every start tag, in document
// order, and EndTag for every end tag. It reads the store's start-tag rules
// (SchemaStore::GetNamespaceRules), which are built on the first check.
// Owned by an XSchemaValidator, for one load.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"
#include "services/SourcePosition.h"

namespace platform::xml {
class ISAXAttributes;
}
class SchemaStore;
class XSchemaElementRules;
class XSchemaNamespaceRules;

class COREKIT_API XSchemaStartTagChecker {
public:
    explicit XSchemaStartTagChecker(SchemaStore* store) : store_(store) {}

    // The start tag of an element (`namespaceUri` empty: none; the name as
    // written, empty: the local name) with its attributes (null: none).
    void StartTag(std::u16string_view namespaceUri, std::u16string_view localName,
                  std::u16string_view qualifiedName, platform::xml::ISAXAttributes* attributes,
                  const SourcePosition& position);
    void EndTag() noexcept;

private:
    struct Open {
        const XSchemaNamespaceRules* section = nullptr;
        const XSchemaElementRules* element = nullptr;
    };
    struct KnownNamespace {
        std::u16string uri;
        const XSchemaNamespaceRules* section = nullptr;
    };
    static constexpr std::size_t kKnownNamespaces = 8;

    // The section for a namespace URI, or null; `near` is tried first.
    const XSchemaNamespaceRules* SectionOf(std::u16string_view namespaceUri,
                                           const XSchemaNamespaceRules* near);
    void CheckAttributes(const Open& element, std::u16string_view localName,
                         std::u16string_view qualifiedName,
                         platform::xml::ISAXAttributes* attributes, const SourcePosition& position);

    SchemaStore* store_;
    std::vector<Open> open_;
    // The sections of the namespaces met that were not the parent's.
    std::vector<KnownNamespace> known_;
    std::size_t nextKnown_ = 0;
    // Which of an element's required attributes its start tag has.
    std::vector<bool> present_;
};
