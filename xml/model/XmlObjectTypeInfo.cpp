/*
 * Completes a class's type information once its descriptions are added. Attribute descriptions
 * whose exact type is XmlAttributeTypeInfo are marked as decided by name. Then every attribute id
 * inside the attribute groups, nested ones included, is mapped to its top-level group, which
 * FindGroupById returns for FindAttributeById.
 */
#include "xml/model/XmlObjectTypeInfo.h"

#include <typeinfo>

#include "xml/model/XmlAttributeGroupTypeInfo.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlElementTypeInfo.h"

void XmlObjectTypeInfo::Finalize() {
    // The loader passes over attribute descriptions by name only where that
    // is what their TryBindValue would do: not for derived descriptions,
    // which may decide otherwise.
    if (const auto* attributes = GetDescriptions(KindAttribute)) {
        for (const auto& attribute : *attributes) {
            auto* description = static_cast<XmlAttributeTypeInfo*>(attribute.Get());
            // Exact type comparison: any subclass of the description type gets false.
            description->SetDecidedByName(typeid(*description) == typeid(XmlAttributeTypeInfo));
        }
    }
    if (const auto* groups = GetDescriptions(KindAttributeGroup)) {
        for (const auto& group : *groups)
            IndexGroup(static_cast<XmlAttributeGroupTypeInfo*>(group.Get()), nullptr);
    }
}

void XmlObjectTypeInfo::IndexGroup(XmlAttributeGroupTypeInfo* group,
                                   XmlAttributeGroupTypeInfo* top) {
    // Nested groups map to their top-level group, so the id search descends one group level per
    // step.
    XmlAttributeGroupTypeInfo* entry = top ? top : group;
    const ObjectTypeInfo* groupType = group->GetGroupElementTypeInfo().GetOwningType();
    if (const auto* attributes = groupType->GetDescriptions(KindAttribute)) {
        for (const auto& attribute : *attributes) {
            // Ids of 0 are not indexed; a later attribute with the same id replaces the earlier
            // entry.
            if (attribute->GetId() != 0)
                groupIndex_[attribute->GetId()] = entry;
        }
    }
    if (const auto* nested = groupType->GetDescriptions(KindAttributeGroup)) {
        for (const auto& inner : *nested)
            IndexGroup(static_cast<XmlAttributeGroupTypeInfo*>(inner.Get()), entry);
    }
}

XmlAttributeGroupTypeInfo* XmlObjectTypeInfo::FindGroupById(std::uint32_t id) const {
    const auto found = groupIndex_.find(id);
    // Null when no group holds the id.
    return found == groupIndex_.end() ? nullptr : found->second;
}
