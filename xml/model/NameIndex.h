// NameIndex: a table from short names (local names of elements and
// attributes) to values, filled while classes are described and read for
// every element and attribute of every document loaded.
//
//     NameIndex<XmlObjectFactory*> factories;
//     factories.Insert(u"rect", &rectFactory);
//     if (XmlObjectFactory* const* found = factories.Find(localName)) ...
//
// Names are hashed in constant time from their length and their first and
// last two units, which tells the names of one vocabulary apart ("x1",
// "y1", "x2"; "stroke", "stroke-width") without reading them whole, and
// found by open addressing in one array: a lookup touches one or two
// entries, where a node-based map follows a pointer per step. Inserting is
// not safe while another thread reads, as for any standard container.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modules/system/String.h"

template <class Value>
class NameIndex {
public:
    // A later value for the same name replaces the earlier one.
    void Insert(std::u16string_view name, Value value) {
        if ((count_ + 1) * 4 > entries_.size() * 3)
            Grow();
        const std::uint32_t hash = Hash(name);
        Entry& entry = Probe(name, hash);
        if (!entry.used) {
            entry.used = true;
            entry.hash = hash;
            entry.name.assign(name);
            ++count_;
        }
        entry.value = std::move(value);
    }

    // The value entered for `name`, or null.
    const Value* Find(std::u16string_view name) const noexcept {
        if (entries_.empty())
            return nullptr;
        const std::uint32_t hash = Hash(name);
        const std::size_t mask = entries_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Entry& entry = entries_[at];
            if (!entry.used)
                return nullptr;
            if (entry.hash == hash && System::SameText(entry.name, name))
                return &entry.value;
        }
    }

    std::size_t Size() const noexcept { return count_; }

private:
    struct Entry {
        std::u16string name;
        std::uint32_t hash = 0;
        bool used = false;
        Value value{};
    };

    static std::uint32_t Hash(std::u16string_view name) noexcept {
        const std::size_t n = name.size();
        std::uint32_t h = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
        if (n != 0) {
            const std::uint32_t head = name[0] | (std::uint32_t{name[n > 1 ? 1 : 0]} << 16);
            const std::uint32_t tail = name[n - 1] | (std::uint32_t{name[n > 1 ? n - 2 : 0]} << 16);
            h ^= head * 0x85EBCA6Bu;
            h ^= (tail ^ (h >> 15)) * 0xC2B2AE35u;
        }
        return h ^ (h >> 16);
    }

    Entry& Probe(std::u16string_view name, std::uint32_t hash) {
        const std::size_t mask = entries_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Entry& entry = entries_[at];
            if (!entry.used || (entry.hash == hash && System::SameText(entry.name, name)))
                return entry;
        }
    }

    void Grow() {
        std::vector<Entry> old = std::move(entries_);
        entries_.assign(old.empty() ? 16 : old.size() * 2, Entry{});
        for (Entry& entry : old) {
            if (!entry.used)
                continue;
            Entry& moved = Probe(entry.name, entry.hash);
            moved = std::move(entry);
        }
    }

    std::vector<Entry> entries_;
    std::size_t count_ = 0;
};
