/*
 * Tracks the prefix bindings in force while one document is written. declared_ holds the current
 * bindings and firstBound_ the first URI each non-empty prefix was given anywhere in the document.
 * Each Local records the outer bindings its element's declarations hid, so that End can restore
 * them. The scope also keeps a list of omitted URIs and one element-prefix rule.
 */
#include "xml/io/NamespaceScope.h"

#include <algorithm>
#include <string>

namespace {

// Never the null string, so that an absent and an empty prefix are one key.
System::String Text(std::u16string_view text) {
    return System::String(std::u16string(text));
}

}  // namespace

void NamespaceScope::Local::Pin(std::u16string_view prefix) {
    if (IsPinned(prefix))
        return;
    // The first kInlinePins prefixes fill the fixed slots and later ones go into the set; the
    // IsPinned check above means no prefix is stored twice.
    if (pinnedCount_ < kInlinePins)
        pinned_[pinnedCount_++].assign(prefix);
    else
        morePinned_.emplace(prefix);
}

bool NamespaceScope::Local::IsPinned(std::u16string_view prefix) const {
    for (std::size_t i = 0; i < pinnedCount_; ++i) {
        if (pinned_[i] == prefix)
            return true;
    }
    return morePinned_.find(prefix) != morePinned_.end();
}

bool NamespaceScope::IsInScope(std::u16string_view prefix) const {
    return FindUri(prefix) != nullptr;
}

const System::String* NamespaceScope::FindUri(std::u16string_view prefix) const {
    const auto found = declared_.find(prefix);
    return found == declared_.end() ? nullptr : &found->second;
}

const System::String* NamespaceScope::FindPrefixOf(std::u16string_view uri) const {
    for (const auto& [prefix, bound] : declared_) {
        // The empty default prefix is never returned; the result is the first match in prefix
        // order.
        if (prefix.Length() != 0 && System::SameText(bound.View(), uri))
            return &prefix;
    }
    return nullptr;
}

bool NamespaceScope::IsFreeFor(std::u16string_view prefix, std::u16string_view uri) const {
    if (prefix.empty())
        return true;
    const auto found = firstBound_.find(prefix);
    return found == firstBound_.end() || System::SameText(found->second.View(), uri);
}

void NamespaceScope::NoteBinding(std::u16string_view prefix, std::u16string_view uri) {
    // emplace keeps an existing entry, so the first URI recorded for a prefix is never
    // overwritten.
    if (!prefix.empty())
        firstBound_.emplace(Text(prefix), Text(uri));
}

void NamespaceScope::Declare(std::u16string_view prefix, std::u16string_view uri) {
    declared_[Text(prefix)] = Text(uri);
    if (!prefix.empty())
        firstBound_.emplace(Text(prefix), Text(uri));
}

void NamespaceScope::Declare(std::u16string_view prefix, std::u16string_view uri, Local& local) {
    const System::String key = Text(prefix);
    // Only a prefix's first declaration in one Local records the outer binding, so declaring it
    // twice on one element still restores the binding from outside the element.
    if (local.hidden_.find(key) == local.hidden_.end()) {
        const auto outer = declared_.find(key);
        local.hidden_.emplace(key, outer == declared_.end()
                                       ? std::nullopt
                                       : std::optional<System::String>(outer->second));
    }
    declared_[key] = Text(uri);
    if (!prefix.empty())
        firstBound_.emplace(key, Text(uri));
    local.Pin(prefix);
}

void NamespaceScope::End(Local& local) {
    // Each prefix has one hidden entry, so the restore order does not matter, and the Local is
    // emptied for reuse afterwards. firstBound_ is left unchanged, so an ended prefix stays
    // unavailable for another URI.
    for (const auto& [prefix, outer] : local.hidden_) {
        if (outer)
            declared_[prefix] = *outer;
        else
            declared_.erase(prefix);
    }
    local.hidden_.clear();
    local.pinnedCount_ = 0;
    local.morePinned_.clear();
}

void NamespaceScope::OmitNamespace(std::u16string_view uri) {
    if (!IsOmitted(uri))
        omitted_.push_back(Text(uri));
}

bool NamespaceScope::IsOmitted(std::u16string_view uri) const {
    return std::any_of(omitted_.begin(), omitted_.end(), [uri](const System::String& omitted) {
        return System::SameText(omitted.View(), uri);
    });
}

void NamespaceScope::SetElementPrefix(std::u16string_view uri, std::u16string_view prefix) {
    hasElementPrefix_ = true;
    elementPrefixUri_.assign(uri);
    elementPrefix_.assign(prefix);
}
