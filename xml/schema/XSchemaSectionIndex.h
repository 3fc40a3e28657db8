// XSchemaSectionIndex: the attribute definitions and attribute groups of one
// schema section, by name, read from the section once.
//
// Building the lookup tables resolves every reference of every element of a
// section against these; with the index each definition and group is read
// once per section instead of once per element that refers to it. The
// index answers as the queries by name of the enumerators do: names match
// as whole texts, case-sensitively; of two definitions of a name the first
// in document order counts; the groups of one name are read as one group,
// their members in document order. For the start-tag rules it also reads,
// when first asked, the values of the section's enumerated attributes.
// Made and used by XSchemaTableBuilder.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/schema/XSchemaValueSet.h"

class COREKIT_API XSchemaSectionIndex {
public:
    // Reads xs:attributes/xs:attribute and xs:attribute-groups of
    // `section`. Nothing it reads is required, so it raises only for a
    // failing DOM call.
    explicit XSchemaSectionIndex(platform::xml::IXMLDOMNode* section);

    struct Definition {
        bool isExtension = false;
        // After ReadValues: the values the attribute allows when its type
        // is an enumeration and nothing else (the items of every definition
        // of the name, as the values enumerator yields them); null when a
        // definition of the name takes free text or none lists an item.
        const XSchemaValueSet* values = nullptr;
    };

    // The first definition of `name`, or null.
    const Definition* FindDefinition(std::u16string_view name) const;

    // The members of the groups named `name`, each as its name (the null
    // string for a member that has none: reading it raises); null when no
    // group has that name.
    const std::vector<System::String>* FindGroup(std::u16string_view name) const;

    // The names of the definitions, each once.
    const std::map<std::u16string, Definition, std::less<>>& Definitions() const noexcept {
        return definitions_;
    }

    // Reads the values of the section's enumerated attributes into their
    // definitions, once (only the start-tag rules need them). The sets go
    // to `keep`, which must outlive every use of the definitions' pointers.
    void ReadValues(std::vector<std::unique_ptr<XSchemaValueSet>>& keep);

private:
    platform::com::ComPtr<platform::xml::IXMLDOMNode> section_;
    std::map<std::u16string, Definition, std::less<>> definitions_;
    std::map<std::u16string, std::vector<System::String>, std::less<>> groups_;
    bool valuesRead_ = false;
};
