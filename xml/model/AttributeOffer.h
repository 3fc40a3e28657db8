// AttributeOffer: one attribute of a start tag while the loader offers it to
// the descriptions of an element's class (BindAttributes.h). A description
// reads the attribute's name and value through it and, when its member
// cannot take the value, says so in refusedType; the loader then offers the
// attribute to the class's fallbacks, which keep it as written, and warns.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::xml {
class ISAXAttributes;
}

struct AttributeOffer {
    platform::xml::ISAXAttributes* attributes = nullptr;
    std::int32_t index = 0;
    // The attribute's namespace URI; the element's when it has none.
    std::u16string_view namespaceUri;
    std::u16string_view localName;
    // Whether the attribute has no namespace or the element's own. A
    // description without a namespace takes only such attributes: x:cx is
    // not cx, xml:id is not id.
    bool ownNamespace = true;
    // Set by the description whose member refused the value: the type the
    // member expected (ValueText::refusedType).
    const char16_t* refusedType = nullptr;
};
