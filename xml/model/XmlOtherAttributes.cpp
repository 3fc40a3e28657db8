/*
 * Keeps the attributes no member took, each as an entry of namespace, local name, qualified name
 * and value, in a list created on the first add. XmlOtherAttributesTypeInfo::TryBindAnyValue reads
 * the qualified name and value of the offered attribute from the SAX list and adds them, so the
 * object takes any attribute. The prefixed and unprefixed forms of the same name are kept as
 * separate entries, and FindEntry and Remove prefer the asked form.
 */
#include "xml/model/XmlOtherAttributes.h"

#include "platform/com/ComError.h"
#include "platform/xml/SaxInterfaces.h"
#include "xml/model/AttributeClassTypeInfo.h"

const ObjectTypeInfo& XmlOtherAttributes::GetTypeInfo() const {
    return AttributeClassTypeInfo<XmlOtherAttributes>();
}

const std::vector<XmlOtherAttributes::Entry>& XmlOtherAttributes::GetEntries() const noexcept {
    // A static empty list lets an object with no entries still return a reference that outlives
    // the call.
    static const std::vector<Entry> none;
    return entries_ ? *entries_ : none;
}

// An entry whose qualified name is empty counts as unprefixed.
bool XmlOtherAttributes::IsPrefixed(const Entry& entry) {
    return entry.qualifiedName.find(u':') != std::u16string::npos;
}

// Unlike FindEntry, this ignores the prefixed form and returns the first entry matching namespace
// and local name.
const std::u16string* XmlOtherAttributes::Find(std::u16string_view namespaceUri,
                                               std::u16string_view localName) const {
    for (const Entry& entry : GetEntries()) {
        if (entry.namespaceUri == namespaceUri && entry.localName == localName)
            return &entry.value;
    }
    return nullptr;
}

const XmlOtherAttributes::Entry* XmlOtherAttributes::FindEntry(std::u16string_view namespaceUri,
                                                               std::u16string_view localName,
                                                               bool prefixed) const {
    // When only "p:x" is kept and the unprefixed form is asked for, no entry matches the form
    // exactly, so "p:x" is returned.
    const Entry* other = nullptr;
    for (const Entry& entry : GetEntries()) {
        if (entry.namespaceUri != namespaceUri || entry.localName != localName)
            continue;
        if (IsPrefixed(entry) == prefixed)
            return &entry;
        if (!other)
            other = &entry;
    }
    return other;
}

void XmlOtherAttributes::Add(Entry entry) {
    if (!entries_)
        entries_ = std::make_unique<std::vector<Entry>>();
    const bool prefixed = IsPrefixed(entry);
    for (Entry& kept : *entries_) {
        // An entry replaces the one of the same name and form, so "x" and "p:x" in the same
        // namespace coexist.
        if (kept.namespaceUri == entry.namespaceUri && kept.localName == entry.localName &&
            IsPrefixed(kept) == prefixed) {
            kept = std::move(entry);
            return;
        }
    }
    entries_->push_back(std::move(entry));
}

bool XmlOtherAttributes::Remove(std::u16string_view namespaceUri, std::u16string_view localName,
                                bool prefixed) {
    const Entry* found = FindEntry(namespaceUri, localName, prefixed);
    if (!found)
        return false;
    // A non-null result points into entries_, so its distance from data() is its index.
    entries_->erase(entries_->begin() + (found - entries_->data()));
    return true;
}

bool XmlOtherAttributesTypeInfo::TryBindAnyValue(XmlObject* object, XmlObject* /*root*/,
                                                 std::u16string_view namespaceUri,
                                                 std::u16string_view localName,
                                                 platform::xml::ISAXAttributes* attributes,
                                                 std::int32_t index) const {
    std::u16string_view qualifiedName;
    std::u16string_view value;
    platform::com::ThrowIfFailed(attributes->getQName(index, &qualifiedName));
    platform::com::ThrowIfFailed(attributes->getValue(index, &value));
    MemberOf<XmlOtherAttributes>(object).Add(
        {std::u16string(namespaceUri), std::u16string(localName), std::u16string(qualifiedName),
         std::u16string(value)});
    // Returns true for every attribute offered.
    return true;
}

namespace {
// Calls the type information once during static initialization.
[[maybe_unused]] const ObjectTypeInfo& g_other_attributes_described =
    AttributeClassTypeInfo<XmlOtherAttributes>();
}
