// XmlObject's children and values by name (XmlObject.h): everything here
// goes through the type information of the object's class, its
// descriptions, their binders and the members' own resolution, so that it
// works alike for the framework's classes and for those of a namespace
// module the program knows nothing of.
//
// A name is matched the way the loader offers an attribute of a start tag
// to the descriptions (BindAttributes.h): by local name and namespace, a
// name without namespace or in the element's own being the element's
// attribute; then the attribute groups; then the kept attributes.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/xml/DomInterfaces.h"
#include "platform/xml/SaxInterfaces.h"
#include "platform/xml/XmlNames.h"
#include "services/CoreError.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/AttributeOffer.h"
#include "xml/model/AttributeValue.h"
#include "xml/model/BindAttributes.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlAnyElement.h"
#include "xml/model/XmlAttributeBinder.h"
#include "xml/model/XmlAttributeGroupTypeInfo.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlComment.h"
#include "xml/model/XmlElementAttributeTypeInfo.h"
#include "xml/model/XmlElementBinder.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlObject.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"
#include "xml/model/XmlProcessingInstruction.h"

using platform::com::ComPtr;
using platform::com::ThrowIfFailed;

namespace {

// The by-name calls read, but the descriptions hand members out through
// non-const objects.
XmlObject* Mutable(const XmlObject* object) {
    return const_cast<XmlObject*>(object);
}

const XmlAnyElement* AsCaptured(const XmlObject* object) {
    return dynamic_cast<const XmlAnyElement*>(object);
}

// --- names -------------------------------------------------------------

// The prefix map of the object's document: the document's, else the root's
// (a tree without document class).
const NamespacePrefixMap* DocumentPrefixes(const XmlObject& object) {
    XmlObject* document = Mutable(&object)->GetDocument();
    if (!document) {
        document = Mutable(&object);
        while (document->GetParent())
            document = document->GetParent();
    }
    return document->GetNamespacePrefixes();
}

// Calls `visit` (description, holder) for each XML-attribute description of
// the object's class in the loader's order, then for those of its attribute
// groups, until it returns true; `members` walks the member lists (one
// description per member, as a save does) instead of every description.
template <class Visit>
bool VisitAttributes(XmlObject* object, bool members, Visit&& visit) {
    const ObjectTypeInfo& type = object->GetTypeInfo();
    const auto* attributes =
        members ? type.GetMemberDescriptions(KindAttribute) : type.GetDescriptions(KindAttribute);
    if (attributes) {
        for (const auto& description : *attributes) {
            if (visit(static_cast<const XmlAttributeTypeInfo&>(*description), object))
                return true;
        }
    }
    const auto* groups = members ? type.GetMemberDescriptions(KindAttributeGroup)
                                 : type.GetDescriptions(KindAttributeGroup);
    if (groups) {
        for (const auto& group : *groups) {
            XmlObject* held =
                static_cast<const XmlAttributeGroupTypeInfo&>(*group).GetGroupObject(object);
            if (held && VisitAttributes(held, members, visit))
                return true;
        }
    }
    return false;
}

// Calls `visit` for each XmlOtherAttributes member of the object's class.
template <class Visit>
void VisitKept(XmlObject* object, Visit&& visit) {
    if (const auto* fallbacks = object->GetTypeInfo().GetDescriptions(KindAttributeFallback)) {
        for (const auto& fallback : *fallbacks) {
            if (dynamic_cast<const XmlOtherAttributesTypeInfo*>(fallback.Get()))
                visit(fallback->MemberOf<XmlOtherAttributes>(object));
        }
    }
}

std::u16string_view PrefixOf(std::u16string_view qualifiedName) {
    const std::size_t colon = qualifiedName.find(u':');
    return colon == std::u16string_view::npos ? std::u16string_view()
                                              : qualifiedName.substr(0, colon);
}

// The namespace of the first attribute the object keeps with `prefix`, as
// it was bound where the attribute was read.
std::optional<std::u16string> KeptPrefixUri(const XmlObject& object, std::u16string_view prefix) {
    std::optional<std::u16string> uri;
    VisitKept(Mutable(&object), [&](const XmlOtherAttributes& kept) {
        for (const XmlOtherAttributes::Entry& entry : kept.GetEntries()) {
            if (!uri && PrefixOf(entry.qualifiedName) == prefix)
                uri = entry.namespaceUri;
        }
    });
    return uri;
}

// The URI `prefix` stands for on the object: the XML namespace for "xml";
// the namespace of an attribute the element keeps with that prefix (where
// the document bound the prefix again, that scope's binding); the
// document's declaration; the prefix of the element's class or of one of
// its attribute descriptions. None when nothing binds it.
std::optional<std::u16string> ResolvePrefix(const XmlObject& object, std::u16string_view prefix) {
    if (prefix == u"xml")
        return std::u16string(XmlAttributeName::kXmlNamespaceUri);
    if (prefix == u"xmlns")
        return std::nullopt;
    if (!AsCaptured(&object)) {
        if (std::optional<std::u16string> kept = KeptPrefixUri(object, prefix))
            return kept;
    }
    if (const NamespacePrefixMap* prefixes = DocumentPrefixes(object)) {
        const auto found = prefixes->find(prefix);
        if (found != prefixes->end() && !found->second.empty())
            return found->second;
    }
    if (AsCaptured(&object))
        return std::nullopt;
    const XmlElementTypeInfo& element = *object.GetElementTypeInfo();
    if (element.GetPrefix() == prefix && !element.GetNamespaceUri().empty())
        return std::u16string(element.GetNamespaceUri());
    std::optional<std::u16string> uri;
    VisitAttributes(Mutable(&object), true,
                    [&](const XmlAttributeTypeInfo& description, XmlObject*) {
                        if (!description.GetPrefix() || description.GetPrefix() != prefix ||
                            description.GetNamespaceUri().empty())
                            return false;
                        uri = std::u16string(description.GetNamespaceUri());
                        return true;
                    });
    return uri;
}

constexpr std::u16string_view kXmlnsNamespaceUri = u"http://www.w3.org/2000/xmlns/";

// A name resolved on an object.
struct ResolvedName {
    std::u16string uri;  // the name's namespace; empty for none
    std::u16string_view localName;
    std::u16string_view prefix;  // as given, if it was

    // As the loader offers an attribute (AttributeOffer): the namespace, the
    // element's when the name has none, and whether it is the element's.
    std::u16string_view OfferedUri(std::u16string_view elementUri) const {
        return uri.empty() ? elementUri : std::u16string_view(uri);
    }
    bool OwnNamespace(std::u16string_view elementUri) const {
        return uri.empty() || uri == elementUri;
    }
};

std::optional<ResolvedName> Resolve(const XmlObject& object, const XmlAttributeName& name) {
    ResolvedName resolved;
    resolved.localName = name.localName;
    if (name.hasNamespaceUri) {
        resolved.uri = name.namespaceUri;
    } else if (!name.prefix.empty()) {
        std::optional<std::u16string> uri = ResolvePrefix(object, name.prefix);
        if (!uri)
            return std::nullopt;
        resolved.uri = std::move(*uri);
        resolved.prefix = name.prefix;
    }
    // Namespace declarations are not values.
    if (resolved.localName.empty() || resolved.uri == kXmlnsNamespaceUri ||
        (resolved.uri.empty() && resolved.localName == u"xmlns"))
        return std::nullopt;
    return resolved;
}

// --- members and kept attributes -----------------------------------------

struct FoundMember {
    const XmlAttributeTypeInfo* description = nullptr;
    XmlObject* holder = nullptr;  // the object, or the group object holding it

    explicit operator bool() const { return description != nullptr; }
    XmlAttribute& Member() const { return description->MemberOf<XmlAttribute>(holder); }
};

// The member the loader would give the attribute.
FoundMember FindMember(const XmlObject& object, const ResolvedName& name) {
    const std::u16string_view elementUri = object.NamespaceUri();
    FoundMember found;
    VisitAttributes(Mutable(&object), false,
                    [&](const XmlAttributeTypeInfo& description, XmlObject* holder) {
                        if (!description.Takes(name.OfferedUri(elementUri), name.localName,
                                               name.OwnNamespace(elementUri)))
                            return false;
                        found = {&description, holder};
                        return true;
                    });
    return found;
}

// A name without namespace is the attribute kept without prefix, one with
// a namespace the prefixed one; either stands for the other when only that
// one is kept.
const XmlOtherAttributes::Entry* FindKept(const XmlObject& object, const ResolvedName& name) {
    const std::u16string_view uri = name.OfferedUri(object.NamespaceUri());
    const XmlOtherAttributes::Entry* found = nullptr;
    VisitKept(Mutable(&object), [&](const XmlOtherAttributes& kept) {
        if (!found)
            found = kept.FindEntry(uri, name.localName, !name.uri.empty());
    });
    return found;
}

// The text a set member writes.
std::u16string WrittenText(const FoundMember& found) {
    std::u16string text;
    ValueText record{1, kValueTextProduce, text};
    found.description->GetBinder()->ToText(found.Member(), record);
    return text;
}

// The qualified name under which an attribute that no member takes is
// kept: the prefix given, else the one it is kept with already, else one
// the document binds to its namespace; without namespace (or in the
// element's, given without prefix) the local name.
std::u16string KeptQualifiedName(const XmlObject& object, const ResolvedName& name) {
    const std::u16string local(name.localName);
    if (name.uri.empty() || (name.prefix.empty() && name.OwnNamespace(object.NamespaceUri())))
        return local;
    if (!name.prefix.empty())
        return std::u16string(name.prefix) + u":" + local;
    if (const XmlOtherAttributes::Entry* kept = FindKept(object, name);
        kept && !PrefixOf(kept->qualifiedName).empty())
        return kept->qualifiedName;
    if (name.uri == XmlAttributeName::kXmlNamespaceUri)
        return u"xml:" + local;
    if (const NamespacePrefixMap* prefixes = DocumentPrefixes(object)) {
        for (const auto& [prefix, uri] : *prefixes) {
            if (!prefix.empty() && uri == name.uri)
                return prefix + u":" + local;
        }
    }
    // The writer declares it on the element (or numbers it when the element
    // binds "ns" otherwise).
    return u"ns:" + local;
}

// What ValueNames and MemberNames list for a member.
XmlValueName MemberName(const XmlObject& object, const XmlAttributeTypeInfo& description) {
    XmlValueName name;
    name.namespaceUri = description.GetNamespaceUri();
    name.localName = description.GetName();
    const char16_t* prefix = description.GetPrefix();
    const bool plain = !prefix || !*prefix || name.namespaceUri == object.NamespaceUri();
    name.qualifiedName = plain ? name.localName : prefix + (u":" + name.localName);
    return name;
}

void ListMembers(const XmlObject& object, bool setOnly, std::vector<XmlValueName>& names) {
    VisitAttributes(Mutable(&object), true,
                    [&](const XmlAttributeTypeInfo& description, XmlObject* holder) {
                        if (!setOnly || description.MemberOf<XmlAttribute>(holder).IsSet())
                            names.push_back(MemberName(object, description));
                        return false;
                    });
}

// --- captured elements -------------------------------------------------

ComPtr<platform::xml::IXMLDOMElement> CapturedElement(const XmlAnyElement& captured) {
    ComPtr<platform::xml::IXMLDOMElement> element;
    platform::xml::IXMLDOMDocument2* document = captured.GetCapturedDocument();
    if (document && document->getDocumentElement(element) != platform::com::S_OK)
        element = nullptr;
    return element;
}

// `text` in XPath quotes; none when it holds both kinds.
std::optional<std::u16string> XPathLiteral(std::u16string_view text) {
    const char16_t quote = text.find(u'\'') == std::u16string_view::npos ? u'\'' : u'"';
    if (text.find(quote) != std::u16string_view::npos)
        return std::nullopt;
    return quote + std::u16string(text) + quote;
}

// The captured element's attribute: its namespace and local name as XML
// has them (an attribute without prefix is in no namespace).
std::optional<std::u16string> CapturedValue(const XmlAnyElement& captured,
                                            const ResolvedName& name) {
    const ComPtr<platform::xml::IXMLDOMElement> element = CapturedElement(captured);
    const std::optional<std::u16string> local = XPathLiteral(name.localName);
    const std::optional<std::u16string> uri = XPathLiteral(name.uri);
    if (!element || !local || !uri)
        return std::nullopt;
    ComPtr<platform::xml::IXMLDOMNode> attribute;
    const std::u16string query =
        u"@*[local-name()=" + *local + u" and namespace-uri()=" + *uri + u"]";
    if (element->selectSingleNode(query, attribute) != platform::com::S_OK || !attribute)
        return std::nullopt;
    std::u16string text;
    ThrowIfFailed(attribute->getText(&text));
    return text;
}

std::vector<XmlValueName> CapturedNames(const XmlAnyElement& captured) {
    std::vector<XmlValueName> names;
    const ComPtr<platform::xml::IXMLDOMElement> element = CapturedElement(captured);
    if (!element)
        return names;
    ComPtr<platform::xml::IXMLDOMNodeList> attributes;
    ThrowIfFailed(element->selectNodes(u"@*", attributes));
    std::int32_t count = 0;
    ThrowIfFailed(attributes->getLength(&count));
    for (std::int32_t index = 0; index < count; ++index) {
        ComPtr<platform::xml::IXMLDOMNode> attribute;
        ThrowIfFailed(attributes->getItem(index, attribute));
        XmlValueName name;
        ThrowIfFailed(attribute->getNodeName(&name.qualifiedName));
        const std::u16string_view prefix = PrefixOf(name.qualifiedName);
        name.localName = name.qualifiedName.substr(prefix.empty() ? 0 : prefix.size() + 1);
        if (!prefix.empty())
            name.namespaceUri = ResolvePrefix(captured, prefix).value_or(std::u16string());
        name.kept = true;
        names.push_back(std::move(name));
    }
    return names;
}

// --- typed reads -------------------------------------------------------

template <class T>
std::optional<T> ReadAs(const XmlObject& object, const XmlAttributeName& name) {
    const std::optional<std::u16string> text = object.Value(name);
    if (!text)
        return std::nullopt;
    T value{};
    if (AttributeValue::Parse(*text, value))
        return value;
    if constexpr (std::is_same_v<T, std::int64_t>) {
        std::int32_t hex = 0;  // the 32-bit form also takes "0x..."
        if (AttributeValue::Parse(*text, hex))
            return hex;
    }
    RaiseCoreError(u"Value '%s' of attribute '%s' is not a valid %s.", *text, name.ToString(),
                   AttributeValue::TypeName<T>());
}

template <class T>
bool IsTypedAttribute(const ObjectTypeInfo& type) {
    return type.GetTypeNumber() == AttributeClassTypeInfo<TXmlAttribute<T>>().GetTypeNumber() ||
           type.GetTypeNumber() ==
               AttributeClassTypeInfo<TXmlNonInheritableAttribute<T>>().GetTypeNumber();
}

XmlValueType TypeOfMember(const XmlAttribute& member) {
    const ObjectTypeInfo& type = member.GetTypeInfo();
    if (IsTypedAttribute<WideString>(type))
        return XmlValueType::kText;
    if (IsTypedAttribute<std::int32_t>(type) || IsTypedAttribute<std::int64_t>(type))
        return XmlValueType::kInteger;
    if (IsTypedAttribute<double>(type) || IsTypedAttribute<float>(type))
        return XmlValueType::kNumber;
    if (IsTypedAttribute<bool>(type))
        return XmlValueType::kBoolean;
    return XmlValueType::kOther;
}

[[noreturn]] void RaiseCapturedReadOnly(const XmlAnyElement& captured,
                                        const XmlAttributeName& name) {
    RaiseCoreError(u"Attribute '%s' can't be changed: element '%s' is kept as it was written.",
                   name.ToString(), captured.GetCapturedLocalName());
}

[[noreturn]] void RaiseNotAName(const XmlAttributeName& name) {
    if (!name.hasNamespaceUri && !name.prefix.empty() && name.prefix != u"xmlns")
        RaiseCoreError(u"The namespace prefix of attribute '%s' is not declared.", name.ToString());
    RaiseCoreError(u"'%s' is not the name of an attribute.", name.ToString());
}

XmlChildList CollectChildren(const XmlObject& object, bool elementsOnly) {
    XmlObject* self = Mutable(&object);
    XmlObjectList<XmlObject> all;
    if (const auto* slots = self->GetTypeInfo().GetMemberDescriptions(KindChildElement)) {
        for (const auto& description : *slots) {
            static_cast<const XmlElementAttributeTypeInfo&>(*description)
                .GetBinder()
                ->Collect(description->MemberOf<XmlBaseAttribute>(self), all);
        }
    }
    std::vector<SmartPtr<XmlObject>> children;
    children.reserve(all.size());
    for (SmartPtr<XmlObject>& child : all) {
        if (!child)
            continue;
        if (elementsOnly) {
            const XmlNodeKind kind = child->NodeKind();
            if (kind != XmlNodeKind::kElement && kind != XmlNodeKind::kCapturedElement)
                continue;
        }
        children.push_back(std::move(child));
    }
    return XmlChildList(std::move(children));
}

}  // namespace

XmlChildList XmlObject::Children() const {
    return CollectChildren(*this, true);
}

XmlChildList XmlObject::ChildNodes() const {
    return CollectChildren(*this, false);
}

XmlNodeKind XmlObject::NodeKind() const {
    if (AsCaptured(this))
        return XmlNodeKind::kCapturedElement;
    if (dynamic_cast<const XmlComment*>(this))
        return XmlNodeKind::kComment;
    if (dynamic_cast<const XmlProcessingInstruction*>(this))
        return XmlNodeKind::kProcessingInstruction;
    // What the writer writes as bare text.
    if (GetTypeInfo().GetDescriptions(KindText))
        return XmlNodeKind::kText;
    return XmlNodeKind::kElement;
}

std::u16string_view XmlObject::LocalName() const {
    if (const XmlAnyElement* captured = AsCaptured(this))
        return captured->GetCapturedLocalName();
    return GetElementTypeInfo()->GetLocalName();
}

std::u16string_view XmlObject::NamespaceUri() const {
    if (const XmlAnyElement* captured = AsCaptured(this))
        return captured->GetCapturedNamespaceUri();
    return GetElementTypeInfo()->GetNamespaceUri();
}

const std::u16string& XmlObject::ClassName() const {
    return GetElementTypeInfo()->GetName();
}

std::optional<std::u16string> XmlObject::Value(const XmlAttributeName& name) const {
    const std::optional<ResolvedName> resolved = Resolve(*this, name);
    if (!resolved)
        return std::nullopt;
    if (const XmlAnyElement* captured = AsCaptured(this))
        return CapturedValue(*captured, *resolved);
    if (const FoundMember found = FindMember(*this, *resolved)) {
        const XmlAttribute& member = found.Member();
        std::u16string text;
        if (member.GetOwner()) {
            if (member.GetEffectiveText(text))
                return text;
            return std::nullopt;
        }
        // Not attached yet: no tree to inherit from, no document to take
        // styles from; the own value, else the default.
        if (member.IsSet())
            return WrittenText(found);
        if (const XmlAttribute* fallback = found.description->GetDefault()) {
            ValueText record{1, kValueTextProduce, text};
            found.description->GetBinder()->ToText(*fallback, record);
            return text;
        }
        return std::nullopt;
    }
    if (const XmlOtherAttributes::Entry* kept = FindKept(*this, *resolved))
        return kept->value;
    return std::nullopt;
}

std::optional<std::u16string> XmlObject::ExplicitValue(const XmlAttributeName& name) const {
    const std::optional<ResolvedName> resolved = Resolve(*this, name);
    if (!resolved)
        return std::nullopt;
    if (const XmlAnyElement* captured = AsCaptured(this))
        return CapturedValue(*captured, *resolved);
    if (const FoundMember found = FindMember(*this, *resolved); found && found.Member().IsSet())
        return WrittenText(found);
    if (const XmlOtherAttributes::Entry* kept = FindKept(*this, *resolved))
        return kept->value;
    return std::nullopt;
}

void XmlObject::SetValue(const XmlAttributeName& name, std::u16string_view text) {
    if (const XmlAnyElement* captured = AsCaptured(this))
        RaiseCapturedReadOnly(*captured, name);
    const std::optional<ResolvedName> resolved = Resolve(*this, name);
    if (!resolved)
        RaiseNotAName(name);
    if (const FoundMember found = FindMember(*this, *resolved)) {
        std::u16string parsed(text);
        ValueText record{1, kValueTextReplace, parsed};
        found.description->GetBinder()->FromText(found.Member(), record);
        if (record.refusedType)
            RaiseCoreError(u"Value '%s' of attribute '%s' is not a valid %s.", text,
                           name.ToString(), record.refusedType);
        return;
    }
    // Offered to the fallbacks as the loader offers an attribute no member
    // took, so that a fallback of the module's own is asked as well. A name
    // XML does not allow would be kept, written, and make the saved text
    // unreadable: it is refused here.
    const std::u16string_view elementUri = NamespaceUri();
    const std::u16string qualifiedName = KeptQualifiedName(*this, *resolved);
    const std::u16string_view prefix = PrefixOf(qualifiedName);
    if (!platform::xml::IsNcName(resolved->localName) ||
        (!prefix.empty() && !platform::xml::IsNcName(prefix)))
        RaiseCoreError(u"'%s' is not the name of an attribute.", name.ToString());
    const bool prefixed = !PrefixOf(qualifiedName).empty();
    ComPtr<platform::xml::IMXAttributes> list = CreateSaxAttributes();
    ThrowIfFailed(list->addAttribute(prefixed ? std::u16string_view(resolved->uri) : u"",
                                     resolved->localName, qualifiedName, u"CDATA", text));
    ComPtr<platform::xml::ISAXAttributes> attributes;
    ThrowIfFailed(list.As(attributes));
    AttributeOffer offer;
    offer.attributes = attributes.Get();
    offer.index = 0;
    offer.namespaceUri = resolved->OfferedUri(elementUri);
    offer.localName = resolved->localName;
    offer.ownNamespace = resolved->OwnNamespace(elementUri);
    if (!OfferToFallbacks(*this, nullptr, offer))
        RaiseCoreError(u"Element '%s' has no attribute '%s' and keeps no other attributes.",
                       ClassName(), name.ToString());
}

bool XmlObject::RemoveValue(const XmlAttributeName& name) {
    if (const XmlAnyElement* captured = AsCaptured(this))
        RaiseCapturedReadOnly(*captured, name);
    const std::optional<ResolvedName> resolved = Resolve(*this, name);
    if (!resolved)
        return false;
    bool removed = false;
    if (const FoundMember found = FindMember(*this, *resolved)) {
        XmlAttribute& member = found.Member();
        if (member.IsSet()) {
            member.Reset();
            removed = !member.IsSet();
        }
    }
    const std::u16string_view uri = resolved->OfferedUri(NamespaceUri());
    VisitKept(this, [&](XmlOtherAttributes& kept) {
        if (kept.Remove(uri, resolved->localName, !resolved->uri.empty()))
            removed = true;
    });
    return removed;
}

XmlValueType XmlObject::ValueType(const XmlAttributeName& name) const {
    if (AsCaptured(this))
        return XmlValueType::kKept;
    const std::optional<ResolvedName> resolved = Resolve(*this, name);
    if (!resolved)
        return XmlValueType::kNone;
    if (const FoundMember found = FindMember(*this, *resolved))
        return TypeOfMember(found.Member());
    if (GetTypeInfo().GetDescriptions(KindAttributeFallback))
        return XmlValueType::kKept;
    return XmlValueType::kNone;
}

const XmlAttribute* XmlObject::ValueMember(const XmlAttributeName& name) const {
    const std::optional<ResolvedName> resolved = Resolve(*this, name);
    if (!resolved || AsCaptured(this))
        return nullptr;
    const FoundMember found = FindMember(*this, *resolved);
    return found ? &found.Member() : nullptr;
}

std::optional<double> XmlObject::GetNumber(const XmlAttributeName& name) const {
    return ReadAs<double>(*this, name);
}

std::optional<std::int64_t> XmlObject::GetInteger(const XmlAttributeName& name) const {
    return ReadAs<std::int64_t>(*this, name);
}

std::optional<bool> XmlObject::GetBool(const XmlAttributeName& name) const {
    return ReadAs<bool>(*this, name);
}

std::vector<XmlValueName> XmlObject::ValueNames() const {
    if (const XmlAnyElement* captured = AsCaptured(this))
        return CapturedNames(*captured);
    std::vector<XmlValueName> names;
    ListMembers(*this, true, names);
    VisitKept(Mutable(this), [&](const XmlOtherAttributes& kept) {
        for (const XmlOtherAttributes::Entry& entry : kept.GetEntries()) {
            // Kept without prefix, an attribute is in no namespace.
            const bool prefixed = !PrefixOf(entry.qualifiedName).empty();
            ResolvedName written;
            written.uri = prefixed ? entry.namespaceUri : std::u16string();
            written.localName = entry.localName;
            // A set member writes it instead (a value it refused on load).
            if (const FoundMember found = FindMember(*this, written);
                found && found.Member().IsSet())
                continue;
            XmlValueName name;
            name.namespaceUri = written.uri;
            name.localName = entry.localName;
            name.qualifiedName =
                entry.qualifiedName.empty() ? entry.localName : entry.qualifiedName;
            name.kept = true;
            names.push_back(std::move(name));
        }
    });
    return names;
}

std::vector<XmlValueName> XmlObject::MemberNames() const {
    std::vector<XmlValueName> names;
    if (!AsCaptured(this))
        ListMembers(*this, false, names);
    return names;
}
