/*
 * Stores attributes in a vector whose first count_ entries are live. The slots past count_ keep
 * their cleared strings for reuse, so the vector only grows. Append hands out the next slot, and
 * Add fills one by copying. Remove moves an entry out of the live range without freeing it. The
 * ISAXAttributes getters see only live entries, through Find, and return views into an entry's own
 * strings. Those views stay valid only until the list is changed again.
 */
#include "platform/xml/AttributeList.h"

namespace platform::xml {

using com::E_INVALIDARG;
using com::E_POINTER;
using com::S_OK;

// A new slot is added only when every slot is live; otherwise the first spare slot is reused.
// clear() keeps each string's capacity. Adding a slot can reallocate the vector, which invalidates
// references earlier returned by Append or At.
AttributeList::Entry& AttributeList::Append() {
    if (count_ == entries_.size())
        entries_.emplace_back();
    Entry& e = entries_[count_++];
    e.uri.clear();
    e.localName.clear();
    e.qName.clear();
    e.type.clear();
    e.value.clear();
    e.qNameIsLocalName = false;
    return e;
}

void AttributeList::Add(std::u16string_view uri, std::u16string_view localName,
                        std::u16string_view qName, std::u16string_view type,
                        std::u16string_view value) {
    // Entries come back cleared from Append, and appending to a cleared
    // string is the string's cheapest copy.
    Entry& e = Append();
    if (!uri.empty())
        e.uri.append(uri);
    e.localName.append(localName);
    // Handed the same text for both (an unprefixed name): kept once.
    if (qName.data() == localName.data() && qName.size() == localName.size())
        e.qNameIsLocalName = true;
    else
        e.qName.append(qName);
    if (!type.empty())
        e.type.append(type);
    e.value.append(value);
}

// An index at or past count_ is ignored. With 3 live entries, Remove(0) swaps slots 0 and 1, then
// 1 and 2, so the rest keep their order, the removed entry ends in slot 2 and count_ becomes 2.
void AttributeList::Remove(std::size_t index) {
    if (index >= count_)
        return;
    // Rotate the removed entry behind the live ones so its buffers stay.
    for (std::size_t i = index; i + 1 < count_; ++i)
        std::swap(entries_[i], entries_[i + 1]);
    --count_;
}

// Negative indexes and spare slots past count_ both give null, which the getters report as
// E_INVALIDARG.
const AttributeList::Entry* AttributeList::Find(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= count_)
        return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

HResult AttributeList::getLength(std::int32_t* length) {
    if (!length)
        return E_POINTER;
    *length = static_cast<std::int32_t>(count_);
    return S_OK;
}

HResult AttributeList::getURI(std::int32_t index, std::u16string_view* uri) {
    return getName(index, uri, nullptr, nullptr);
}

HResult AttributeList::getLocalName(std::int32_t index, std::u16string_view* localName) {
    return getName(index, nullptr, localName, nullptr);
}

HResult AttributeList::getQName(std::int32_t index, std::u16string_view* qName) {
    return getName(index, nullptr, nullptr, qName);
}

// The index is checked first. Each null output pointer is simply skipped, so a call with all three
// null still returns S_OK for a valid index.
HResult AttributeList::getName(std::int32_t index, std::u16string_view* uri,
                               std::u16string_view* localName, std::u16string_view* qName) {
    const Entry* e = Find(index);
    if (!e)
        return E_INVALIDARG;
    if (uri)
        *uri = e->uri;
    if (localName)
        *localName = e->localName;
    if (qName)
        *qName = e->QName();
    return S_OK;
}

// Searches linearly and returns the first entry whose localName and uri both match. An empty uri
// matches only entries stored without a namespace. On a miss, *index becomes -1 and the call
// fails.
HResult AttributeList::getIndexFromName(std::u16string_view uri, std::u16string_view localName,
                                        std::int32_t* index) {
    if (!index)
        return E_POINTER;
    for (std::size_t i = 0; i < count_; ++i) {
        if (entries_[i].localName == localName && entries_[i].uri == uri) {
            *index = static_cast<std::int32_t>(i);
            return S_OK;
        }
    }
    *index = -1;
    return E_INVALIDARG;
}

HResult AttributeList::getIndexFromQName(std::u16string_view qName, std::int32_t* index) {
    if (!index)
        return E_POINTER;
    for (std::size_t i = 0; i < count_; ++i) {
        // QName() makes entries flagged as unprefixed compare by their localName.
        if (entries_[i].QName() == qName) {
            *index = static_cast<std::int32_t>(i);
            return S_OK;
        }
    }
    *index = -1;
    return E_INVALIDARG;
}

HResult AttributeList::getType(std::int32_t index, std::u16string_view* type) {
    const Entry* e = Find(index);
    if (!e)
        return E_INVALIDARG;
    // The index is tested before the pointer, so a bad index with a null pointer gives
    // E_INVALIDARG, not E_POINTER.
    if (!type)
        return E_POINTER;
    *type = e->type.empty() ? std::u16string_view(u"CDATA") : std::u16string_view(e->type);
    return S_OK;
}

HResult AttributeList::getValue(std::int32_t index, std::u16string_view* value) {
    const Entry* e = Find(index);
    if (!e)
        return E_INVALIDARG;
    if (!value)
        return E_POINTER;
    *value = e->value;
    return S_OK;
}

HResult AttributeList::getValueFromName(std::u16string_view uri, std::u16string_view localName,
                                        std::u16string_view* value) {
    std::int32_t index = -1;
    const HResult hr = getIndexFromName(uri, localName, &index);
    // A failed lookup returns before getValue is called, so the -1 index is never used. A valid
    // index can then fail only on a null value pointer.
    return com::Failed(hr) ? hr : getValue(index, value);
}

HResult AttributeList::getValueFromQName(std::u16string_view qName, std::u16string_view* value) {
    std::int32_t index = -1;
    const HResult hr = getIndexFromQName(qName, &index);
    return com::Failed(hr) ? hr : getValue(index, value);
}

}  // namespace platform::xml
