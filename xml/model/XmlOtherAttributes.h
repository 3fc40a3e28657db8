// XmlOtherAttributes: a ready-made attribute fallback. The member keeps the
// XML attributes of a start tag that no attribute description and no
// attribute group of its class took, and those whose value a member
// refused, as written and in the order met; its description
// XmlOtherAttributesTypeInfo takes every attribute it is offered.
//
//   class Widget : public XmlObject {
//       COREKIT_XML_CLASS(Widget, XmlObject)
//   public:
//       TXmlNonInheritableAttribute<int32_t> size;
//       XmlOtherAttributes others;
//   };
//   COREKIT_DESCRIBE_XML_ELEMENT(Widget, ns, u"widget") {
//       c.Attribute(&Widget::size, u"size");
//       c.OtherAttributes(&Widget::others);
//   }
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"
#include "xml/model/Attribute.h"
#include "xml/model/XmlAttributeFallbackTypeInfo.h"

class COREKIT_API XmlOtherAttributes : public XmlBaseAttribute {
public:
    struct Entry {
        std::u16string namespaceUri;  // the element's when the attribute has none
        std::u16string localName;
        std::u16string qualifiedName;
        std::u16string value;
    };

    XmlOtherAttributes() = default;

    const ObjectTypeInfo& GetTypeInfo() const override;
    void SetOwner(XmlObject*) override {}

    // The attributes kept, in the order met.
    const std::vector<Entry>& GetEntries() const noexcept;
    // Whether the attribute was written with a prefix. One written without
    // is in no namespace; the loader gives it the element's all the same,
    // so `data` and `s:data`, with `s` bound to the element's namespace,
    // share namespace and local name and only this tells them apart.
    static bool IsPrefixed(const Entry& entry);
    // The value of the attribute with that namespace and local name; none
    // when it was not kept.
    const std::u16string* Find(std::u16string_view namespaceUri,
                               std::u16string_view localName) const;
    // The attribute with that namespace and local name, written with a
    // prefix or not as `prefixed` says; the other form when only that is
    // kept; none when neither is.
    const Entry* FindEntry(std::u16string_view namespaceUri, std::u16string_view localName,
                           bool prefixed) const;
    // Keeps an attribute; one with the same namespace and local name,
    // written with a prefix or without one alike, replaces the value kept
    // before.
    void Add(Entry entry);
    // Forgets the attribute with that namespace and local name; false when
    // it was not kept. Of two forms kept, the one `prefixed` names goes.
    bool Remove(std::u16string_view namespaceUri, std::u16string_view localName,
                bool prefixed = false);
    void Clear() { entries_.reset(); }

private:
    // Made for the first attribute kept: every element of a namespace that
    // keeps unknown attributes has this member, few use it.
    std::unique_ptr<std::vector<Entry>> entries_;
};

class COREKIT_API XmlOtherAttributesTypeInfo final : public XmlAttributeFallbackTypeInfo {
public:
    using XmlAttributeFallbackTypeInfo::XmlAttributeFallbackTypeInfo;

    // Keeps the attribute in the object's XmlOtherAttributes member; always
    // true. A failing read of the attribute list raises the COM error.
    bool TryBindAnyValue(XmlObject* object, XmlObject* root, std::u16string_view namespaceUri,
                         std::u16string_view localName, platform::xml::ISAXAttributes* attributes,
                         std::int32_t index) const override;
};
