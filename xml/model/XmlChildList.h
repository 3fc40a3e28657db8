// XmlChildList: the children of an element object, as XmlObject::Children
// and XmlObject::ChildNodes list them through the class's child slots, in
// document order. It holds a reference to each child, so the children stay
// valid while the list exists even when the tree changes meanwhile.
//
//   for (XmlObject& child : element.Children())
//       if (child.LocalName() == u"rect") ...
//
// XmlNodeKind tells what a child stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "xml/model/SmartPtr.h"

class XmlObject;

enum class XmlNodeKind : std::uint8_t {
    kElement,                // an object of an element class
    kCapturedElement,        // an element no class describes, kept whole (XmlAnyElement)
    kText,                   // a run of character data (XmlText)
    kComment,                // XmlComment
    kProcessingInstruction,  // XmlProcessingInstruction
};

class XmlChildList {
public:
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = XmlObject;
        using difference_type = std::ptrdiff_t;
        using pointer = XmlObject*;
        using reference = XmlObject&;

        Iterator() = default;
        explicit Iterator(std::vector<SmartPtr<XmlObject>>::const_iterator at) : at_(at) {}

        XmlObject& operator*() const { return *at_->Get(); }
        XmlObject* operator->() const { return at_->Get(); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) { return Iterator(at_++); }
        Iterator& operator--() {
            --at_;
            return *this;
        }
        Iterator operator--(int) { return Iterator(at_--); }
        Iterator& operator+=(difference_type n) {
            at_ += n;
            return *this;
        }
        Iterator& operator-=(difference_type n) {
            at_ -= n;
            return *this;
        }
        Iterator operator+(difference_type n) const { return Iterator(at_ + n); }
        friend Iterator operator+(difference_type n, const Iterator& it) { return it + n; }
        Iterator operator-(difference_type n) const { return Iterator(at_ - n); }
        difference_type operator-(const Iterator& other) const { return at_ - other.at_; }
        XmlObject& operator[](difference_type n) const { return *at_[n].Get(); }
        auto operator<=>(const Iterator&) const = default;

    private:
        std::vector<SmartPtr<XmlObject>>::const_iterator at_;
    };

    XmlChildList() = default;
    explicit XmlChildList(std::vector<SmartPtr<XmlObject>> children)
        : children_(std::move(children)) {}

    Iterator begin() const { return Iterator(children_.begin()); }
    Iterator end() const { return Iterator(children_.end()); }
    std::size_t size() const noexcept { return children_.size(); }
    bool empty() const noexcept { return children_.empty(); }
    XmlObject& operator[](std::size_t index) const { return *children_[index].Get(); }

private:
    // Never an empty entry.
    std::vector<SmartPtr<XmlObject>> children_;
};
