// XSchemaElementRules: what the schema says about one element beyond the
// names of its attributes, for the validator's start-tag checks ("LXml" /
// "Validate Values"): the children its content lists, the attributes it
// requires, and the allowed values of its enumerated attributes. Built once
// by XSchemaTableBuilder::BuildRules, kept in its XSchemaNamespaceRules and
// only read afterwards, without a lock.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modules/system/Export.h"
#include "xml/model/RefObject.h"
#include "xml/schema/XSchemaKeyTable.h"
#include "xml/schema/XSchemaValueSet.h"

class COREKIT_API XSchemaElementRules : public RefObject {
public:
    explicit XSchemaElementRules(std::u16string name) : name_(std::move(name)) {}

    // The element's local name.
    const std::u16string& Name() const noexcept { return name_; }

    // A required attribute: of the element's own namespace when
    // `namespaceUri` is empty, else of that namespace. `written` is how a
    // warning names it (with the prefix of its section for another
    // namespace).
    struct RequiredAttribute {
        std::u16string namespaceUri;
        std::u16string name;
        std::u16string written;
    };

    // Whether the element's definition has a content list: only then are its
    // children checked (an empty list allows none).
    bool ListsContent() const noexcept { return listsContent_; }
    // Whether the content list names the child: `namespaceUri` is the
    // child's namespace, empty for the element's own.
    bool AllowsChild(std::u16string_view namespaceUri, std::u16string_view localName) const;

    const std::vector<RequiredAttribute>& Required() const noexcept { return required_; }

    // The values the attribute `name` of the element's own namespace
    // allows, or null when they are not checked (free text, no
    // enumeration, or an attribute the element does not take).
    const XSchemaValueSet* ValuesOf(std::u16string_view name) const noexcept {
        const XSchemaValueSet* const* found = values_.Find(name);
        return found ? *found : nullptr;
    }

    // Building.
    void SetListsContent() noexcept { listsContent_ = true; }
    void AllowChild(std::u16string_view namespaceUri, std::u16string_view localName);
    // Keeps the first requirement of a name.
    void AddRequired(RequiredAttribute attribute);
    // Keeps the first entry of a name; a null set enters the name as not
    // checked, so that a later entry of it does not count either. The set
    // must outlive the rules (the store keeps every set).
    void SetValues(std::u16string_view name, const XSchemaValueSet* values) {
        values_.Insert(name, values);
    }

private:
    std::u16string name_;
    bool listsContent_ = false;
    XSchemaKeyTable<bool> ownChildren_;
    // Children of other namespaces: rare, so a list.
    std::vector<std::pair<std::u16string, std::u16string>> otherChildren_;
    std::vector<RequiredAttribute> required_;
    XSchemaKeyTable<const XSchemaValueSet*> values_;
};
