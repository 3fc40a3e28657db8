// NamespaceScope: the namespace prefixes in force while one document is
// written, and the namespaces whose attributes are left out of it.
//
// The writer (DocumentWriter.h) declares a prefix on an element only when
// the prefix is not already bound to the URI it needs. Each element keeps
// the declarations it made in a NamespaceScope::Local and ends them when it
// ends, which brings back the bindings of the enclosing elements; the
// prefixes of a document root's prefix map are declared for the whole
// document instead. An absent and an empty prefix both stand for the
// default namespace.
//
//   NamespaceScope scope;
//   scope.OmitNamespace(kFrameworkNamespaceUri);  // its attributes stay out
//   NamespaceScope::Local local;          // one per element
//   if (!scope.IsInScope(u"p"))
//       scope.Declare(u"p", u"urn:p", local);
//   ...
//   scope.End(local);                     // where the element ends
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"
#include "modules/system/String.h"

class COREKIT_API NamespaceScope {
public:
    // Prefix -> namespace URI, in System::String order; the default
    // namespace is the empty prefix.
    // Found by any text view, so that a lookup makes no string.
    using PrefixMap = std::map<System::String, System::String, System::TextLess>;

    // What one element did with prefixes: the declarations it made, with
    // the bindings they hid, and the prefixes whose meaning is settled on
    // it (declared there, or used there under an outer declaration), which
    // it must not declare again.
    class Local {
    public:
        void Pin(std::u16string_view prefix);
        bool IsPinned(std::u16string_view prefix) const;

    private:
        friend class NamespaceScope;
        // Prefix -> the URI it had outside the element; none when it was
        // unbound there.
        std::map<System::String, std::optional<System::String>, System::TextLess> hidden_;
        // An element pins one or two prefixes as a rule: those live here
        // (short ones without any allocation), the rest in morePinned_,
        // which is searched by key: a document root may declare a hundred
        // thousand prefixes.
        static constexpr std::size_t kInlinePins = 2;
        std::u16string pinned_[kInlinePins];
        std::size_t pinnedCount_ = 0;
        std::set<std::u16string, std::less<>> morePinned_;
    };

    // A prefix is in scope while it has a binding.
    bool IsInScope(std::u16string_view prefix) const;
    // The URI bound to the prefix; none when it is not in scope.
    const System::String* FindUri(std::u16string_view prefix) const;
    // A non-empty prefix currently bound to the URI; none when there is no
    // such prefix.
    const System::String* FindPrefixOf(std::u16string_view uri) const;
    const PrefixMap& GetDeclaredPrefixes() const noexcept { return declared_; }

    // Whether the document may bind the prefix to the URI: it bound the
    // prefix to no other URI anywhere so far. A reader of this system
    // refuses one prefix for two namespaces in one document, even in
    // separate elements, so a prefix keeps the first URI it was declared
    // with for the whole document (the default namespace excepted).
    bool IsFreeFor(std::u16string_view prefix, std::u16string_view uri) const;

    // A binding the output made without this scope (a replay of captured
    // content declares its own): the prefix is not free for another URI
    // from here on, though it is not in scope.
    void NoteBinding(std::u16string_view prefix, std::u16string_view uri);

    // Binds the prefix for the rest of the document.
    void Declare(std::u16string_view prefix, std::u16string_view uri);
    // Binds the prefix until `local` ends, and pins it there.
    void Declare(std::u16string_view prefix, std::u16string_view uri, Local& local);
    // Undoes the declarations of `local`: each of its prefixes goes back to
    // its outer binding, or out of scope.
    void End(Local& local);

    // The prefix that elements of `uri` are written with, whatever prefix
    // their classes give them: how the loaded document wrote its document
    // element (an empty prefix is the default namespace). One namespace
    // has such a rule at a time.
    void SetElementPrefix(std::u16string_view uri, std::u16string_view prefix);
    // The rule's prefix for elements of `uri`; none without a rule for it.
    // Asked for every element written: element types keep their URIs as
    // static texts, so a text once found equal is known again by its
    // address.
    const std::u16string* FindElementPrefix(std::u16string_view uri) const {
        if (!hasElementPrefix_)
            return nullptr;
        if (uri.data() == matchedUri_.data() && uri.size() == matchedUri_.size())
            return &elementPrefix_;
        if (uri != elementPrefixUri_)
            return nullptr;
        matchedUri_ = uri;
        return &elementPrefix_;
    }

    // Attributes of an omitted namespace are not written.
    void OmitNamespace(std::u16string_view uri);
    bool IsOmitted(std::u16string_view uri) const;
    const std::vector<System::String>& GetOmittedNamespaces() const noexcept { return omitted_; }

private:
    PrefixMap declared_;
    // Each non-empty prefix declared in the document, with the first URI
    // it was declared with.
    PrefixMap firstBound_;
    std::vector<System::String> omitted_;
    bool hasElementPrefix_ = false;
    std::u16string elementPrefixUri_;
    std::u16string elementPrefix_;
    mutable std::u16string_view matchedUri_;
};
