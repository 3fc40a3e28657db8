/*
 * Binds each attribute of a start tag to the members of an element object. BindAttributes reads
 * the SAX attribute list once. Namespace declarations are recorded on the root. Every other
 * attribute is validated when validation is on, then wrapped in an AttributeOffer and passed first
 * to OfferToMembers (attribute descriptions, then groups). It goes on to OfferToFallbacks when no
 * member claimed it or when a member refused its value. The offer carries refusedType back out of
 * the member, so a refusal is reported once, after the fallbacks have had their turn. Two cold
 * helpers write the warnings for refused values and for own-namespace twins.
 */
#include "xml/model/BindAttributes.h"

#include <string>

#include "modules/system/String.h"
#include "platform/com/ComError.h"
#include "platform/xml/SaxInterfaces.h"
#include "services/Logger.h"
#include "xml/io/LoaderSettings.h"
#include "xml/model/AttributeOffer.h"
#include "xml/model/XmlAttributeFallbackTypeInfo.h"
#include "xml/model/XmlAttributeGroupTypeInfo.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlObject.h"
#include "xml/schema/XSchemaValidator.h"

namespace {

// Out of the way of the binding, where values are nearly always taken.
[[gnu::cold, gnu::noinline]] void ReportRefusedValue(const AttributeOffer& offer,
                                                     std::u16string_view qualifiedName, bool kept,
                                                     const SourcePosition& position) {
    std::u16string_view value;
    platform::com::ThrowIfFailed(offer.attributes->getValue(offer.index, &value));
    // Cut, so that the end of the warning (what became of the attribute)
    // is never cut off with a long value.
    const std::u16string quoted = QuotedForMessage(value);
    // An empty qualified name falls back to the local name, so the warning always names the
    // attribute.
    const std::u16string_view name = qualifiedName.empty() ? offer.localName : qualifiedName;
    if (kept)
        LogWarningAt(position,
                     u"Value '%s' of attribute '%s' is not a valid %s; it is kept as written.",
                     quoted, name, offer.refusedType);
    else
        LogWarningAt(position, u"Value '%s' of attribute '%s' is not a valid %s; it is dropped.",
                     quoted, name, offer.refusedType);
}

// `width` and `s:width` with `s` bound to the element's namespace are two
// attributes in XML, but they name one member, and the later one taken
// replaces the earlier. Rare (it needs an attribute prefixed with the
// element's own namespace); said, so that the earlier value is not lost
// without a word. `index` was just taken by a member.
[[gnu::cold, gnu::noinline]] void ReportReplacedTwin(platform::xml::ISAXAttributes* attributes,
                                                     std::int32_t index,
                                                     std::u16string_view namespaceUri,
                                                     const SourcePosition& position) {
    std::u16string_view uri;
    std::u16string_view name;
    std::u16string_view qualified;
    platform::com::ThrowIfFailed(attributes->getName(index, &uri, &name, &qualified));
    // A prefixed attribute's twin is an earlier unprefixed one with the same local name. An
    // unprefixed attribute's twin is an earlier one prefixed with the element's namespace. For
    // example, with `width` at index 0 and `s:width` at index 2, the loop stops at 0.
    const bool prefixed = !uri.empty();
    // Only earlier attributes are searched. When no twin is found, no warning is written.
    for (std::int32_t earlier = 0; earlier < index; ++earlier) {
        std::u16string_view otherUri;
        std::u16string_view otherName;
        std::u16string_view otherQualified;
        platform::com::ThrowIfFailed(
            attributes->getName(earlier, &otherUri, &otherName, &otherQualified));
        const bool twin = otherName == name &&
                          (prefixed ? otherUri.empty() : System::SameText(otherUri, namespaceUri));
        if (!twin)
            continue;
        std::u16string_view value;
        platform::com::ThrowIfFailed(attributes->getValue(earlier, &value));
        LogWarningAt(position,
                     u"Attribute '%s' sets the same value as attribute '%s' before it; the value "
                     u"'%s' is not kept.",
                     qualified, otherQualified, QuotedForMessage(value));
        // Only the first twin found is reported.
        return;
    }
}

}  // namespace

bool OfferToMembers(XmlObject& object, XmlObject* root, AttributeOffer& offer) {
    const ObjectTypeInfo& type = object.GetTypeInfo();
    if (const auto* descriptions = type.GetDescriptions(KindAttribute)) {
        for (const auto& description : *descriptions) {
            const auto* attribute = static_cast<XmlAttributeTypeInfo*>(description.Get());
            // A description that cannot take this local name is passed over without a bind
            // attempt.
            if (!attribute->MightTake(offer.localName))
                continue;
            // This is also true when the member refused the value. In that case offer.refusedType
            // is set, and the search still ends here.
            if (attribute->TryBindValue(&object, root, offer))
                return true;
        }
    }
    // Groups are reached only when no description claimed the attribute, and they get no name
    // check first.
    if (const auto* groups = type.GetDescriptions(KindAttributeGroup)) {
        for (const auto& group : *groups) {
            if (static_cast<XmlAttributeGroupTypeInfo*>(group.Get())
                    ->TryBindValue(&object, root, offer))
                return true;
        }
    }
    return false;
}

bool OfferToFallbacks(XmlObject& object, XmlObject* root, const AttributeOffer& offer) {
    if (const auto* fallbacks = object.GetTypeInfo().GetDescriptions(KindAttributeFallback)) {
        for (const auto& fallback : *fallbacks) {
            // Fallbacks get the resolved namespace, the local name and the attribute's place in
            // the list, not the offer, so a refusedType set by a member does not reach them.
            if (static_cast<XmlAttributeFallbackTypeInfo*>(fallback.Get())
                    ->TryBindAnyValue(&object, root, offer.namespaceUri, offer.localName,
                                      offer.attributes, offer.index))
                return true;
        }
    }
    return false;
}

bool BindAttributes(const XmlElementTypeInfo& elementType, XmlObject* object, XmlObject* root,
                    std::u16string_view namespaceUri, std::u16string_view /*localName*/,
                    std::u16string_view /*qualifiedName*/,
                    platform::xml::ISAXAttributes* attributes, XSchemaValidator* validator,
                    const SourcePosition& position) {
    // This returns before any attribute is read, so nothing is bound, recorded or validated for an
    // element outside its class's namespace.
    if (!System::SameText(namespaceUri, elementType.GetNamespaceUri()))
        return false;
    // No attribute list means nothing to bind, which counts as success.
    if (!attributes)
        return true;
    std::int32_t count = 0;
    platform::com::ThrowIfFailed(attributes->getLength(&count));
    // Asked once per start tag: the setting and the object's type do not
    // change between its attributes.
    const XmlElementTypeInfo* validatedType =
        count > 0 && validator && LoaderSettings::ValidationEnabled() ? object->GetElementTypeInfo()
                                                                      : nullptr;
    // Whether an attribute before was prefixed with the element's own
    // namespace (see ReportReplacedTwin).
    bool ownPrefixedBefore = false;
    for (std::int32_t index = 0; index < count; ++index) {
        std::u16string_view uri;
        std::u16string_view name;
        std::u16string_view qualified;
        platform::com::ThrowIfFailed(attributes->getName(index, &uri, &name, &qualified));
        if (name.empty()) {
            // A namespace declaration: only "xmlns:prefix" is recorded.
            if (qualified.size() < 7 || qualified.substr(0, 6) != u"xmlns:")
                continue;
            // Declarations that reach here have at least one unit after "xmlns:" (size 7 or more),
            // so plain "xmlns" and "xmlns:" are skipped. An unreadable value is skipped instead of
            // throwing.
            std::u16string_view value;
            if (platform::com::Failed(attributes->getValue(index, &value)))
                continue;
            // For xmlns:s="uri", "s" and "uri" are recorded. Without a root, the declaration is
            // dropped.
            if (root)
                root->RecordNamespaceDeclaration(qualified.substr(6), value);
            continue;
        }
        // Validation runs before binding, whatever the binding then does.
        if (validatedType)
            validator->ValidateAttribute(*validatedType, uri, name, qualified, position);
        AttributeOffer offer;
        offer.attributes = attributes;
        offer.index = index;
        // Unprefixed attributes count as the element's own and are offered in the element's
        // namespace.
        offer.ownNamespace = uri.empty() || System::SameText(uri, namespaceUri);
        offer.namespaceUri = uri.empty() ? namespaceUri : uri;
        offer.localName = name;
        // Unlike ownNamespace, this leaves out unprefixed attributes: only an explicit prefix can
        // make a twin.
        const bool ownPrefixed = !uri.empty() && System::SameText(uri, namespaceUri);
        // A member that claimed the attribute but refused its value does not stop here; the
        // attribute goes on to the fallbacks and the warning.
        if (OfferToMembers(*object, root, offer) && !offer.refusedType) {
            // The backward search runs only when this attribute or an earlier one carried the own
            // prefix, so documents without one never scan back.
            if (ownPrefixed || ownPrefixedBefore)
                ReportReplacedTwin(attributes, index, namespaceUri, position);
            ownPrefixedBefore |= ownPrefixed;
            continue;
        }
        // This is recorded for attributes that no member took too, so a later twin that is taken
        // still looks back.
        ownPrefixedBefore |= ownPrefixed;
        const bool kept = OfferToFallbacks(*object, root, offer);
        // Only a refused value is reported. An attribute that no member knows and no fallback
        // keeps is dropped silently.
        if (offer.refusedType)
            ReportRefusedValue(offer, qualified, kept, position);
    }
    return true;
}
