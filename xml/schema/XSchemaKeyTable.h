// XSchemaKeyTable<V>: a table from text keys (namespace URIs, element and
// attribute names) to values, for the schema lookup tables.
//
// Built once, then only read, and read for every attribute of every loaded
// element, so a lookup must be cheap: the table is open addressing over one
// array of slots (a power of two, at most half full), each holding its key's
// hash and where its text is, so a lookup is one hash of the name and
// usually one slot read and one comparison. The texts of all keys sit
// together in one buffer of the table: a lookup in the middle of a load,
// with the caches full of the objects being made, reads a few lines that
// belong together rather than a string of each key wherever the heap put
// it. Keys match only when all their code units are equal
// (case-sensitive); nothing depends on the order of the entries. Inserting
// a key that is already there keeps the first value. Lookups take any text
// view and make no string.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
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
        return index ? &values_[index - 1] : nullptr;
    }

    // Adds the entry unless the key is there already; true when added.
    bool Insert(const System::String& key, V value) {
        const std::u16string_view text = key.View();
        const std::uint64_t hash = Hash(text);
        if (Lookup(text, hash))
            return false;
        const Slot slot{hash, static_cast<std::uint32_t>(keyText_.size()),
                        static_cast<std::uint32_t>(text.size()),
                        static_cast<std::uint32_t>(values_.size() + 1)};
        keyText_.append(text);
        values_.push_back(std::move(value));
        keys_.push_back(slot);
        if (values_.size() * 2 > slots_.size())
            Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        else
            Place(slot);
        return true;
    }

    std::size_t Size() const noexcept { return values_.size(); }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t keyAt = 0;  // the key's text in keyText_
        std::uint32_t keySize = 0;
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
            // The last one to three units, gathered in a register: copying
            // them into a word in memory and reading it back stalls the
            // processor for longer than hashing a whole name takes.
            const auto* units = reinterpret_cast<const char16_t*>(bytes);
            std::uint64_t word = 0;
            for (std::size_t at = 0; at < count / sizeof(char16_t); ++at)
                word |= static_cast<std::uint64_t>(units[at]) << (16 * at);
            mix(word);
        }
        return hash ^ (hash >> 32);
    }

    std::uint32_t Lookup(std::u16string_view key, std::uint64_t hash) const noexcept {
        if (slots_.empty())
            return 0;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.entry == 0)
                return 0;
            if (slot.hash == hash &&
                System::SameText({keyText_.data() + slot.keyAt, slot.keySize}, key))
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
        for (const Slot& key : keys_)
            Place(key);
    }

    std::u16string keyText_;
    std::vector<Slot> keys_;  // every key's slot, in insertion order
    std::vector<V> values_;
    std::vector<Slot> slots_;
};
