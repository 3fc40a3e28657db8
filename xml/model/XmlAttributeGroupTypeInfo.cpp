/*
 * Passes XML attributes offered to an attribute-group member on to the group object it holds,
 * whose class's descriptions then decide.
 */
#include "xml/model/XmlAttributeGroupTypeInfo.h"

#include "xml/model/BindAttributes.h"
#include "xml/model/XmlObject.h"

XmlAttributeGroupTypeInfo::XmlAttributeGroupTypeInfo(std::uint32_t offset,
                                                     ObjectTypeInfo* owningType,
                                                     const char16_t* name, const char16_t* prefix)
    : AttributeTypeInfo(offset, KindAttributeGroup, owningType, name ? name : u""),
      qualifiedName_(QualifiedName({prefix, StaticTextLength(prefix)}, GetName())) {}

bool XmlAttributeGroupTypeInfo::TryBindValue(XmlObject* object, XmlObject* root,
                                             AttributeOffer& offer) const {
    // The group object, not its owner, receives the offer, so the group's descriptions find their
    // members inside it.
    return OfferToMembers(*GetGroupObject(object), root, offer);
}
