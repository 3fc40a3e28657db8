// XSchemaNamespaceRules: the XSchemaElementRules of every element one
// schema section defines, and the allowed values of the section's
// enumerated attributes by name (what an attribute of this namespace on an
// element of another one is checked against). The store builds them for
// every section on the first start-tag check of a process
// (SchemaStore::GetNamespaceRules) and keeps them until exit; they are only
// read afterwards, without a lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xml/model/RefObject.h"
#include "xml/model/SmartPtr.h"
#include "xml/schema/XSchemaElementRules.h"
#include "xml/schema/XSchemaKeyTable.h"
#include "xml/schema/XSchemaValueSet.h"

class XSchemaNamespaceRules : public RefObject {
public:
    XSchemaNamespaceRules(std::u16string uri, std::u16string prefix)
        : uri_(std::move(uri)), prefix_(std::move(prefix)) {}

    const std::u16string& Uri() const noexcept { return uri_; }
    // The section's prefix: how warnings name its elements.
    const std::u16string& Prefix() const noexcept { return prefix_; }

    // The element's rules, or null when the section does not define it.
    const XSchemaElementRules* GetElement(std::u16string_view localName) const noexcept {
        const SmartPtr<XSchemaElementRules>* found = elements_.Find(localName);
        return found ? found->Get() : nullptr;
    }
    // The values the section's attribute `name` allows, or null when they
    // are not checked.
    const XSchemaValueSet* AttributeValues(std::u16string_view name) const noexcept {
        const XSchemaValueSet* const* found = attributeValues_.Find(name);
        return found ? *found : nullptr;
    }

    // Building: the first entry of a name is kept.
    void InsertElement(std::u16string_view localName, XSchemaElementRules* rules) {
        elements_.Insert(localName, SmartPtr<XSchemaElementRules>(rules));
    }
    // The set must outlive the rules (the store keeps every set).
    void InsertAttributeValues(std::u16string_view name, const XSchemaValueSet* values) {
        attributeValues_.Insert(name, values);
    }
    std::size_t Size() const noexcept { return elements_.Size(); }

private:
    std::u16string uri_;
    std::u16string prefix_;
    XSchemaKeyTable<SmartPtr<XSchemaElementRules>> elements_;
    XSchemaKeyTable<const XSchemaValueSet*> attributeValues_;
};
