/*
 * Keeps the descriptions of one class, kind by kind, and finds them by offset, name or id. Add
 * fills the tables of a description's kind. The Find methods and HasIds only read those tables,
 * and answer null or false for a kind out of range. Each instance takes a process-wide number from
 * an atomic counter when it is constructed.
 */
#include "xml/model/ObjectTypeInfo.h"

#include <atomic>

#include "services/CoreError.h"

namespace {
std::atomic<std::uint32_t> g_lastTypeNumber{0};
}

// The counter is incremented before use, so the first number given is 1.
ObjectTypeInfo::ObjectTypeInfo() : typeNumber_(++g_lastTypeNumber) {}

ObjectTypeInfo::~ObjectTypeInfo() = default;

void ObjectTypeInfo::Add(AttributeTypeInfo* description) {
    const std::uint32_t kind = description->GetKind();
    RaiseCoreErrorIf(kind < 1 || kind > kKindCount,
                     u"Internal error (description kind %u is out of range).", kind);
    // Kinds run from 1 to kKindCount, and kind k is stored at index k-1.
    KindTables& tables = kinds_[kind - 1];
    const SmartPtr<AttributeTypeInfo> held(description);
    const std::uint32_t offset = description->GetOffset();

    tables.all.Append(held);
    // A description whose offset is already listed goes only into the all-list, so the member list
    // keeps the first one per offset.
    bool offsetListed = false;
    for (const auto& member : tables.members) {
        if (member->GetOffset() == offset) {
            offsetListed = true;
            break;
        }
    }
    if (!offsetListed)
        tables.members.Append(held);
    // Offset 0 is never indexed by offset, nor id 0 by id. A later description for the same
    // offset, name or id replaces the earlier one in its index.
    if (offset != 0)
        tables.byOffset[offset] = description;
    tables.byName[description->GetName()] = description;
    if (description->GetId() != 0)
        tables.byId[description->GetId()] = description;
}

AttributeTypeInfo* ObjectTypeInfo::FindByOffset(std::uint32_t kind, std::uint32_t offset) const {
    const KindTables* tables = Tables(kind);
    if (!tables)
        return nullptr;
    const auto found = tables->byOffset.find(offset);
    return found == tables->byOffset.end() ? nullptr : found->second;
}

AttributeTypeInfo* ObjectTypeInfo::FindByName(std::uint32_t kind, std::u16string_view name) const {
    const KindTables* tables = Tables(kind);
    if (!tables)
        return nullptr;
    const auto found = tables->byName.find(name);
    return found == tables->byName.end() ? nullptr : found->second;
}

AttributeTypeInfo* ObjectTypeInfo::FindById(std::uint32_t kind, std::uint32_t id) const {
    const KindTables* tables = Tables(kind);
    if (!tables)
        return nullptr;
    const auto found = tables->byId.find(id);
    return found == tables->byId.end() ? nullptr : found->second;
}

bool ObjectTypeInfo::HasIds(std::uint32_t kind) const {
    const KindTables* tables = Tables(kind);
    return tables && !tables->byId.empty();
}
