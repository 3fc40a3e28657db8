#include "xml/model/XmlElementAttributeTypeInfo.h"

#include "modules/system/String.h"
#include "xml/io/DocumentWriter.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/BindAttributes.h"
#include "xml/model/NewObject.h"
#include "xml/model/SmartPtr.h"
#include "xml/model/XmlAnyElement.h"
#include "xml/model/XmlElementBinder.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlNamespace.h"

XmlElementAttributeTypeInfo::XmlElementAttributeTypeInfo(
    std::uint32_t offset, ObjectTypeInfo* owningType, const char16_t* namespaceUri,
    const char16_t* localName, const char16_t* prefix, XmlElementBinder* binder)
    : AttributeTypeInfo(offset, KindChildElement, owningType,
                        QualifiedName({prefix, StaticTextLength(prefix)},
                                      {localName, StaticTextLength(localName)})),
      namespaceUri_(namespaceUri),
      namespaceUriLength_(StaticTextLength(namespaceUri)),
      localName_(localName ? localName : u""),
      localNameLength_(StaticTextLength(localName)),
      binder_(binder),
      wildcard_(GetNamespaceUri() == kAnyNamespaceUri) {}

XmlObject* XmlElementAttributeTypeInfo::CreateChild(XmlObject* owner, XmlObject* root,
                                                    std::u16string_view namespaceUri,
                                                    std::u16string_view localName,
                                                    std::u16string_view qualifiedName,
                                                    platform::xml::ISAXAttributes* attributes,
                                                    XSchemaValidator* validator,
                                                    const SourcePosition& position) const {
    XmlBaseAttribute& member = MemberOf<XmlBaseAttribute>(owner);
    if (wildcard_) {
        // "text()", "comment()" and the like stand for other nodes than
        // elements (no element name ends in "()").
        if (localName.ends_with(u"()"))
            return nullptr;
        // Held until the member holds it: a binder that refuses it lets
        // it go.
        const SmartPtr<XmlAnyElement> any = NewObject<XmlAnyElement>(u"XmlAnyElement");
        binder_->Bind(member, any.Get());
        any->StartElement(namespaceUri, localName, qualifiedName, attributes);
        return any.Get();
    }
    // The local name first: it tells the slots of one namespace apart, most
    // often at its first character.
    if (!System::SameText(localName, GetLocalName()))
        return nullptr;
    if (namespaceUriLength_ != 0 && !System::SameText(namespaceUri, GetNamespaceUri()))
        return nullptr;
    // The slot's own text of the URI when it has one (equal, as checked):
    // the registry and the attribute binding recognise it without reading it.
    if (namespaceUriLength_ != 0)
        namespaceUri = GetNamespaceUri();
    XmlNamespace* ns = LookupNamespace(namespaceUri);
    if (!ns)
        return nullptr;
    // Held until the member holds it: a binder that refuses the child's
    // class lets it go.
    const SmartPtr<XmlObject> child = ns->CreateObject(root, localName);
    if (!child)
        return nullptr;
    // Bound first: the member owns the child even when binding its
    // attributes fails.
    binder_->Bind(member, child.Get());
    BindAttributes(*child->GetElementTypeInfo(), child.Get(), root, namespaceUri, localName,
                   qualifiedName, attributes, validator, position);
    return child.Get();
}

void XmlElementAttributeTypeInfo::WriteChildren(XmlObject* object,
                                                platform::xml::ISAXContentHandler* handler,
                                                platform::xml::IMXAttributes* attributes,
                                                NamespaceScope& scope) const {
    XmlObjectList<XmlObject> children;
    binder_->Collect(MemberOf<XmlBaseAttribute>(object), children);
    for (const SmartPtr<XmlObject>& child : children) {
        if (!child)
            continue;
        const XmlElementTypeInfo& type = *child->GetElementTypeInfo();
        if (type.IsWildcardNamespace()) {
            if (const auto* captured = dynamic_cast<const XmlAnyElement*>(child.Get()))
                WriteCapturedContent(*captured, handler, &scope);
            continue;
        }
        WriteElement(type, child.Get(), handler, attributes, scope);
    }
}
