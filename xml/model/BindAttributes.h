// Binding the attributes of a start tag to a new element object.
#pragma once

#include <cstdint>
#include <string_view>

#include "modules/system/Export.h"
#include "services/SourcePosition.h"

namespace platform::xml {
class ISAXAttributes;
}
struct AttributeOffer;
class XSchemaValidator;
class XmlElementTypeInfo;
class XmlObject;

// Binds the attributes of a start tag of the element (`namespaceUri`,
// `localName`) to `object`, whose class `elementType` describes. False, and
// nothing bound, when the element's namespace is not the class's.
// Namespace declarations ("xmlns:p") are recorded on the root; every other
// attribute is checked by the validator (when there is one and "Enable
// Validation" is on) and offered to the object's descriptions and groups,
// then, when none took it, to its fallbacks. A value that a member refused
// (ValueText::refusedType) leaves the member unchanged and goes to the
// fallbacks too, with one warning at `position` naming the attribute as
// written, the value and the type expected, and saying whether a fallback
// kept the attribute or it was dropped.
COREKIT_API bool BindAttributes(const XmlElementTypeInfo& elementType, XmlObject* object,
                                XmlObject* root, std::u16string_view namespaceUri,
                                std::u16string_view localName, std::u16string_view qualifiedName,
                                platform::xml::ISAXAttributes* attributes,
                                XSchemaValidator* validator, const SourcePosition& position);

// Offers the attribute to the XML-attribute descriptions of the object's
// class, then to its attribute groups, each in list order. True when one
// claimed it, which ends the search: it took the attribute, or its member
// refused the value and offer.refusedType says so.
COREKIT_API bool OfferToMembers(XmlObject& object, XmlObject* root, AttributeOffer& offer);

// Offers the attribute to the attribute fallbacks of the object's class in
// list order; true when one took it.
COREKIT_API bool OfferToFallbacks(XmlObject& object, XmlObject* root, const AttributeOffer& offer);
