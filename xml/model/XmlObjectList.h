// XmlObjectList<T>: a child member holding child elements of class T in
// document order. Attaching the member makes its owner the parent of every
// child, first to last; an empty entry raises System::NullPointerException
// and ends the walk there.
#pragma once

#include <cstddef>

#include "xml/model/Attribute.h"
#include "xml/model/AttributeClassTypeInfo.h"
#include "xml/model/SmartPtr.h"
#include "xml/model/Vector.h"

template <class T>
class XmlObjectList : public XmlBaseAttribute, public Vector<SmartPtr<T>> {
public:
    using ChildType = T;

    const ObjectTypeInfo& GetTypeInfo() const override {
        return AttributeClassTypeInfo<XmlObjectList>();
    }
    void SetOwner(XmlObject* owner) override {
        const std::size_t count = this->size();
        for (std::size_t at = 0; at < count; ++at) {
            // Most children are leaves: the next one's header is on its way
            // while this one is attached.
            if (at + 1 < count)
                __builtin_prefetch((*this)[at + 1].Get());
            (*this)[at]->SetParent(owner);
        }
    }
};
