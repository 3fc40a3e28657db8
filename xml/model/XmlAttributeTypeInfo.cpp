/*
 * Describes a member bound to one XML attribute. The constructor and SetNamespace fix its name,
 * namespace and qualified name. Takes matches a start tag's attribute against them. TryBindValue
 * then has the binder parse the attribute's value into the object's member, and AppendText feeds
 * character data to that member through the same binder.
 */
#include "xml/model/XmlAttributeTypeInfo.h"

#include "modules/system/String.h"
#include "platform/com/ComError.h"
#include "platform/xml/SaxInterfaces.h"
#include "xml/model/AttributeOffer.h"
#include "xml/model/XmlAttributeBinder.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlObject.h"

XmlAttributeTypeInfo::XmlAttributeTypeInfo(std::uint32_t offset, ObjectTypeInfo* owningType,
                                           const char16_t* name, std::uint32_t id,
                                           XmlAttributeBinder* binder, const char16_t* namespaceUri,
                                           const char16_t* prefix)
    : AttributeTypeInfo(offset, KindAttribute, owningType, name ? name : u"", id), binder_(binder) {
    // Sets the qualified name from the start; the Namespace option of a declaration calls
    // SetNamespace again to replace URI, prefix and name.
    SetNamespace(namespaceUri, prefix);
}

XmlAttributeTypeInfo::~XmlAttributeTypeInfo() = default;

void XmlAttributeTypeInfo::SetNamespace(const char16_t* namespaceUri, const char16_t* prefix) {
    namespaceUri_ = namespaceUri;
    namespaceUriLength_ = StaticTextLength(namespaceUri);
    prefix_ = prefix;
    qualifiedName_ = QualifiedName({prefix, StaticTextLength(prefix)}, GetName());
}

void XmlAttributeTypeInfo::SetDefault(std::unique_ptr<XmlAttribute> member) {
    default_ = std::move(member);
}

bool XmlAttributeTypeInfo::Takes(std::u16string_view namespaceUri, std::u16string_view localName,
                                 bool ownNamespace) const noexcept {
    if (!System::SameText(localName, GetName()))
        return false;
    // Without a URI, for example a description "href": an unprefixed href is taken because
    // ownNamespace holds, while an attribute in some other namespace is refused.
    if (namespaceUriLength_ == 0)
        return ownNamespace;
    return System::SameText(namespaceUri, GetNamespaceUri());
}

bool XmlAttributeTypeInfo::TryBindValue(XmlObject* object, XmlObject* /*root*/,
                                        AttributeOffer& offer) const {
    if (!Takes(offer.namespaceUri, offer.localName, offer.ownNamespace))
        return false;
    std::u16string_view value;
    // A failed read throws here, before the member is touched.
    platform::com::ThrowIfFailed(offer.attributes->getValue(offer.index, &value));
    std::u16string text(value);
    ValueText record{1, kValueTextReplace, text};
    binder_->FromText(MemberOf<XmlBaseAttribute>(object), record);
    // The attribute counts as claimed even when refused, so true is returned; the caller learns of
    // the refusal only through offer.refusedType.
    offer.refusedType = record.refusedType;
    return true;
}

bool XmlAttributeTypeInfo::AppendText(XmlObject* owner, XmlObject* root,
                                      std::u16string_view text) const {
    AppendTextPiece(*binder_, MemberOf<XmlBaseAttribute>(owner), root, text);
    return true;
}
