/*
 * Builds element descriptions from static texts and finds the owning class's XML-attribute
 * descriptions by member offset, name or id; the free helpers measure static texts and build the
 * "prefix:localName" names that descriptions carry.
 */
#include "xml/model/XmlElementTypeInfo.h"

#include "modules/system/String.h"

#include "xml/model/ObjectTypeInfo.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlNamespace.h"

std::size_t StaticTextLength(const char16_t* text) noexcept {
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

// An empty prefix still gets the colon: "" and "rect" give ":rect", while "svg" and "rect" give
// "svg:rect"; the reserve counts that one colon.
std::u16string QualifiedName(std::u16string_view prefix, std::u16string_view localName) {
    std::u16string name;
    name.reserve(prefix.size() + 1 + localName.size());
    name.append(prefix).append(u":").append(localName);
    return name;
}

// Lengths are measured once here, so the getters make views without scanning again; a null text
// becomes an empty view of length 0.
XmlElementTypeInfo::XmlElementTypeInfo(ObjectTypeInfo* owningType, const char16_t* localName,
                                       const char16_t* namespaceUri, const char16_t* prefix,
                                       XmlObjectFactory* factory, bool passThrough)
    : AttributeTypeInfo(0, KindElement, owningType,
                        QualifiedName({prefix, StaticTextLength(prefix)},
                                      {localName, StaticTextLength(localName)})),
      localName_(localName),
      namespaceUri_(namespaceUri),
      prefix_(prefix),
      localNameLength_(StaticTextLength(localName)),
      namespaceUriLength_(StaticTextLength(namespaceUri)),
      prefixLength_(StaticTextLength(prefix)),
      factory_(factory),
      passThrough_(passThrough) {}

// A null namespace gives an empty view and so false; only a URI that SameText matches against
// kAnyNamespaceUri counts as the wildcard.
bool XmlElementTypeInfo::IsWildcardNamespace() const noexcept {
    static constexpr std::u16string_view any(kAnyNamespaceUri);
    return System::SameText(GetNamespaceUri(), any);
}

XmlAttributeTypeInfo* XmlElementTypeInfo::FindAttributeByMember(std::uint32_t offset) const {
    return static_cast<XmlAttributeTypeInfo*>(GetOwningType()->FindByOffset(KindAttribute, offset));
}

XmlAttributeTypeInfo* XmlElementTypeInfo::FindAttributeByName(std::u16string_view name) const {
    return static_cast<XmlAttributeTypeInfo*>(GetOwningType()->FindByName(KindAttribute, name));
}

// A class without attribute ids gives none before FindById is ever asked.
XmlAttributeTypeInfo* XmlElementTypeInfo::FindAttributeById(std::uint32_t id) const {
    const ObjectTypeInfo* type = GetOwningType();
    if (!type->HasIds(KindAttribute))
        return nullptr;
    return static_cast<XmlAttributeTypeInfo*>(type->FindById(KindAttribute, id));
}
