/*
 * Implements the lookups and duplicate-free inserts of XSchemaElementRules: children of the
 * element's own namespace sit in a key table, children of others in a list scanned in order.
 */
#include "xml/schema/XSchemaElementRules.h"

#include <utility>

bool XSchemaElementRules::AllowsChild(std::u16string_view namespaceUri,
                                      std::u16string_view localName) const {
    if (namespaceUri.empty())
        return ownChildren_.Find(localName) != nullptr;
    // A match needs both the URI and the local name; the same name under another URI does not
    // count.
    for (const auto& [uri, name] : otherChildren_) {
        if (uri == namespaceUri && name == localName)
            return true;
    }
    return false;
}

void XSchemaElementRules::AllowChild(std::u16string_view namespaceUri,
                                     std::u16string_view localName) {
    if (namespaceUri.empty())
        ownChildren_.Insert(localName, true);
    else
        otherChildren_.emplace_back(namespaceUri, localName);
}

void XSchemaElementRules::AddRequired(RequiredAttribute attribute) {
    // Duplicates are judged by namespace and name alone, so a second entry that differs only in
    // its written form is dropped.
    for (const RequiredAttribute& known : required_) {
        if (known.namespaceUri == attribute.namespaceUri && known.name == attribute.name)
            return;
    }
    required_.push_back(std::move(attribute));
}
