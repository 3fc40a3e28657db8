// Attribute fallbacks (kind 5): a catch-all offered the XML attributes of a
// start tag that no attribute description and no attribute group of the
// class took, or whose value a member refused. BindAttributes offers such
// an attribute to the class's fallbacks in list order until one accepts it.
//
// Element-class libraries derive their own fallback descriptions from
// XmlAttributeFallbackTypeInfo and declare them with
// c.Fallback<D>(&C::member, u"name", ...) (XmlClassBuilder.h). A ready-made
// one is XmlOtherAttributes (XmlOtherAttributes.h): a member that keeps
// every such attribute, declared with c.OtherAttributes(&C::member).
#pragma once

#include <string_view>

#include "modules/system/Export.h"
#include "xml/model/AttributeTypeInfo.h"

namespace platform::xml {
class ISAXAttributes;
}

class COREKIT_API XmlAttributeFallbackTypeInfo : public AttributeTypeInfo {
public:
    XmlAttributeFallbackTypeInfo(std::uint32_t offset, ObjectTypeInfo* owningType,
                                 const char16_t* name)
        : AttributeTypeInfo(offset, KindAttributeFallback, owningType, name ? name : u"") {}

    // Offered the attribute at `index` of a start tag (its namespace URI,
    // the element's when the attribute has none, and its local name); true
    // when the fallback took it, which ends the search.
    virtual bool TryBindAnyValue(XmlObject* object, XmlObject* root,
                                 std::u16string_view namespaceUri, std::u16string_view localName,
                                 platform::xml::ISAXAttributes* attributes,
                                 std::int32_t index) const = 0;
};
