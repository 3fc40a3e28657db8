// XSchemaKeyTable<V>: a table from text keys (namespace URIs, element and
// attribute names) to values, for the schema lookup tables.
//
// Built once, then only read, and read for every attribute of every loaded
// element, so a lookup must be cheap: the table is open addressing over one
// array of slots (a power of two, at most half full), each holding its key's
// hash, where its text is and its value, so a lookup is one hash of the name
// and usually one slot read and one comparison. The texts of all keys sit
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
        const Slot* slot = Lookup(key, Hash(key));
        return slot ? &slot->value : nullptr;
    }

    // Adds the entry unless the key is there already; true when added.
    bool Insert(const System::String& key, V value) { return Insert(key.View(), std::move(value)); }
    bool Insert(std::u16string_view text, V value) {
        const std::uint64_t hash = Hash(text);
        if (Lookup(text, hash))
            return false;
        Slot slot{hash, static_cast<std::uint32_t>(keyText_.size()),
                  static_cast<std::uint32_t>(text.size()), true, std::move(value)};
        keyText_.append(text);
        if (++size_ * 2 > slots_.size())
            Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        Place(std::move(slot));
        return true;
    }

    std::size_t Size() const noexcept { return size_; }

private:
    // The value sits in its slot: a lookup reads the slot and the key's
    // text, nothing else.
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t keyAt = 0;  // the key's text in keyText_
        std::uint32_t keySize = 0;
        bool used = false;
        V value{};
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

    const Slot* Lookup(std::u16string_view key, std::uint64_t hash) const noexcept {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (!slot.used)
                return nullptr;
            if (slot.hash == hash &&
                System::SameText({keyText_.data() + slot.keyAt, slot.keySize}, key))
                return &slot;
        }
    }

    void Place(Slot&& slot) noexcept {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].used)
            i = (i + 1) & mask;
        slots_[i] = std::move(slot);
    }

    void Rehash(std::size_t size) {
        std::vector<Slot> old = std::move(slots_);
        slots_.clear();
        slots_.resize(size);
        for (Slot& slot : old) {
            if (slot.used)
                Place(std::move(slot));
        }
    }

    std::u16string keyText_;
    std::size_t size_ = 0;
    std::vector<Slot> slots_;
};
