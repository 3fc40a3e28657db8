// ObjectTypeInfo: the run-time description of one class. It owns the
// class's descriptions, grouped by kind in the order they were added, and
// indexes them by member offset, by name and by id.
//
// Per kind: the all-descriptions list holds everything added; the member
// list holds one description per distinct offset (the first added); the
// indexes keep the last description added for an offset, name or id.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "modules/system/Export.h"
#include "xml/model/AttributeTypeInfo.h"
#include "xml/model/SmartPtr.h"
#include "xml/model/Vector.h"

using AttributeTypeInfoList = Vector<SmartPtr<AttributeTypeInfo>>;

class COREKIT_API ObjectTypeInfo {
public:
    ObjectTypeInfo();
    ObjectTypeInfo(const ObjectTypeInfo&) = delete;
    ObjectTypeInfo& operator=(const ObjectTypeInfo&) = delete;

    // Runs at the end of every class description.
    virtual void Finalize() {}
    virtual ~ObjectTypeInfo();

    // Takes a reference to the description.
    void Add(AttributeTypeInfo* description);

    // None when the kind has no description. Asked for every element and
    // attribute of a document loaded, and for every object attached: inline.
    const AttributeTypeInfoList* GetDescriptions(std::uint32_t kind) const {
        const KindTables* tables = Tables(kind);
        return tables && !tables->all.empty() ? &tables->all : nullptr;
    }
    const AttributeTypeInfoList* GetMemberDescriptions(std::uint32_t kind) const {
        const KindTables* tables = Tables(kind);
        return tables && !tables->members.empty() ? &tables->members : nullptr;
    }

    AttributeTypeInfo* FindByOffset(std::uint32_t kind, std::uint32_t offset) const;
    AttributeTypeInfo* FindByName(std::uint32_t kind, std::u16string_view name) const;
    AttributeTypeInfo* FindById(std::uint32_t kind, std::uint32_t id) const;
    bool HasIds(std::uint32_t kind) const;

    // Unique in the process; equal numbers mean exactly the same class.
    std::uint32_t GetTypeNumber() const noexcept { return typeNumber_; }

    // The size of the class's objects, when the class description knows it
    // (0 otherwise).
    std::size_t GetInstanceSize() const noexcept { return instanceSize_; }
    void SetInstanceSize(std::size_t size) noexcept { instanceSize_ = size; }
    // Asks the processor to start loading the whole of `object`. The walks
    // over a loaded tree (attaching it, writing it) visit every member of
    // every object, and most objects are no longer in any cache by then:
    // one request per cache line up front lets the loads overlap instead of
    // waiting for memory once per member.
    void PrefetchInstance(const void* object) const noexcept {
        const char* bytes = static_cast<const char*>(object);
        for (std::size_t at = 0; at < instanceSize_; at += 64)
            __builtin_prefetch(bytes + at);
    }

private:
    struct KindTables {
        AttributeTypeInfoList all;
        AttributeTypeInfoList members;
        std::map<std::uint32_t, AttributeTypeInfo*> byOffset;
        std::map<std::u16string, AttributeTypeInfo*, std::less<>> byName;
        std::map<std::uint32_t, AttributeTypeInfo*> byId;
    };

    const KindTables* Tables(std::uint32_t kind) const {
        if (kind < 1 || kind > kKindCount)
            return nullptr;
        return &kinds_[kind - 1];
    }

    std::array<KindTables, kKindCount> kinds_;
    std::uint32_t typeNumber_;
    std::size_t instanceSize_ = 0;
};
