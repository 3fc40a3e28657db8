// XSchemaKeyTable<V>: a table from text keys (namespace URIs, element and
// attribute names) to values, for the schema lookup tables.
//
// Built once, then only read, and read for every attribute of every loaded
// element, so a lookup must be cheap: the table is open addressing over one
// array of slots (a power of two, at most half full), each holding its key's
// hash and a view of the key, so a lookup is one hash of the name and
// usually one slot read and one comparison. Keys match only when all their
// code units are equal (case-sensitive); nothing depends on the order of the
// entries. Inserting a key that is already there keeps the first value.
// Lookups take any text view and make no string.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "modules/system/String.h"

template <class V>
class XSchemaKeyTable {
public:
    // The value of `key`, or null.
    const V* Find(std::u16string_view key) const noexcept {
        const std::uint32_t index = Lookup(key, Hash(key));
        return index ? &entries_[index - 1].value : nullptr;
    }

    // Adds the entry unless the key is there already; true when added.
    bool Insert(const System::String& key, V value) {
        const std::uint64_t hash = Hash(key.View());
        if (Lookup(key.View(), hash))
            return false;
        // The slot views the text of the entry's own copy of the string,
        // which shares the buffer and never changes it; moving the entry
        // moves the buffer pointer, not the text.
        entries_.push_back(Entry{key, std::move(value)});
        if (entries_.size() * 2 > slots_.size())
            Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        else
            Place(
                {hash, entries_.back().owner.View(), static_cast<std::uint32_t>(entries_.size())});
        return true;
    }

    std::size_t Size() const noexcept { return entries_.size(); }

private:
    struct Entry {
        System::String owner;
        V value;
    };
    struct Slot {
        std::uint64_t hash = 0;
        std::u16string_view key;
        std::uint32_t entry = 0;  // index + 1; 0 for an empty slot
    };

    // Eight bytes (four code units) a step: a URI is hashed in a few
    // multiplications instead of one per unit.
    static std::uint64_t Hash(std::u16string_view key) noexcept {
        const char* bytes = reinterpret_cast<const char*>(key.data());
        std::size_t count = key.size() * sizeof(char16_t);
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ count;
        const auto mix = [&hash](std::uint64_t word) {
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 29;
        };
        for (; count >= 8; bytes += 8, count -= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes, 8);
            mix(word);
        }
        if (count != 0) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes, count);
            mix(word);
        }
        return hash ^ (hash >> 32);
    }

    static bool Equal(std::u16string_view a, std::u16string_view b) noexcept {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
    }

    std::uint32_t Lookup(std::u16string_view key, std::uint64_t hash) const noexcept {
        if (slots_.empty())
            return 0;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.entry == 0)
                return 0;
            if (slot.hash == hash && Equal(slot.key, key))
                return slot.entry;
        }
    }

    void Place(const Slot& slot) noexcept {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].entry != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }

    void Rehash(std::size_t size) {
        slots_.assign(size, Slot{});
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::u16string_view key = entries_[i].owner.View();
            Place({Hash(key), key, static_cast<std::uint32_t>(i + 1)});
        }
    }

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
};
