// XmlClassBuilder<C>: what an element class's description block uses to
// describe the class's members, in declaration order:
//
//   c.Attribute(&C::width, u"width");                   an XML attribute
//   c.Attribute(&C::fill, u"fill", kFillId)            with an id, which
//       .Inherited().Styled().Default(u"black");        inheritance uses
//   c.Child(&C::items, SvgNamespace(), u"rect");        a child slot
//   c.Children(&C::items, SvgNamespace(), {u"rect", u"g"});
//   c.AnyChild(&C::items);                              the wildcard slot
//   c.Text(&C::text);                                   the text member
//   c.TextChildren(&C::items, SvgNamespace());          text runs among the children
//   c.CommentChildren(&C::items, SvgNamespace());       comments among them
//   c.ProcessingInstructionChildren(&C::items, SvgNamespace());
//                                                       processing instructions
//   c.Group(&C::presentation, u"presentation");         an attribute group
//   c.OtherAttributes(&C::others);                      the ready-made
//                                                       attribute fallback
//   c.Fallback<MyFallbackTypeInfo>(&C::m, u"name");     a fallback class of
//                                                       the library's own
//   c.Describe<MyTypeInfo>(&C::m, args...);             any description
//                                                       class of its own
//
// Members are given as member pointers, so the compiler checks that each
// exists and has a fitting member class (a wildcard slot, for instance,
// must be able to hold an XmlAnyElement). The member classes of the
// framework's templates (XmlObjPtr, XmlObjectList, XmlAttributeGroup) get
// their type information while the class is described, at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

#include "modules/system/Export.h"
#include "xml/model/NewObject.h"
#include "xml/model/TextAttribute.h"
#include "xml/model/XmlAttributeBinder.h"
#include "xml/model/XmlAttributeGroupTypeInfo.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlElementAttributeTypeInfo.h"
#include "xml/model/XmlElementBinder.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObjPtr.h"
#include "xml/model/XmlObject.h"
#include "xml/model/XmlObjectFactoryImpl.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlObjectTypeInfo.h"
#include "xml/model/XmlOtherAttributes.h"
#include "xml/model/XmlTextAttributeTypeInfo.h"

// Complete wherever classes are described (XmlClass.h includes them after
// the macros).
class XmlAnyElement;
class XmlComment;
class XmlProcessingInstruction;

namespace XmlClassDetail {

// The position of the member's XmlBaseAttribute part inside a C, counted
// from C's XmlObject base. A data member pointer is the member's offset in
// the Itanium C++ ABI; the base adjustments are taken from casts of
// suitably aligned storage, so nothing is constructed.
template <class C, class M>
std::uint32_t MemberOffset(M C::*member) {
    static_assert(sizeof(member) == sizeof(std::ptrdiff_t), "data member pointers are offsets");
    static_assert(std::is_base_of_v<XmlBaseAttribute, M>, "members derive from XmlBaseAttribute");
    std::ptrdiff_t memberOffset = 0;
    std::memcpy(&memberOffset, &member, sizeof memberOffset);

    alignas(C) unsigned char objectStorage[sizeof(C)];
    auto* object = reinterpret_cast<C*>(objectStorage);
    const std::ptrdiff_t objectBase =
        reinterpret_cast<unsigned char*>(static_cast<XmlObject*>(object)) - objectStorage;
    alignas(M) unsigned char memberStorage[sizeof(M)];
    auto* value = reinterpret_cast<M*>(memberStorage);
    const std::ptrdiff_t memberBase =
        reinterpret_cast<unsigned char*>(static_cast<XmlBaseAttribute*>(value)) - memberStorage;
    return static_cast<std::uint32_t>(memberOffset + memberBase - objectBase);
}

// The member class templates of the framework; their type information is
// built when a class declaring such a member is described.
template <class M>
inline constexpr bool kFrameworkMemberClass = false;
template <class T>
inline constexpr bool kFrameworkMemberClass<XmlObjPtr<T>> = true;
template <class T>
inline constexpr bool kFrameworkMemberClass<XmlObjectList<T>> = true;
template <class G>
inline constexpr bool kFrameworkMemberClass<XmlAttributeGroup<G>> = true;

template <class M>
void DescribeMemberClass() {
    if constexpr (kFrameworkMemberClass<M>)
        AttributeClassTypeInfo<M>();
}

template <class C>
XmlObjectTypeInfo& TypeInfoOf() {
    static XmlObjectTypeInfo& info = []() -> XmlObjectTypeInfo& {
        static XmlObjectTypeInfo storage;
        storage.SetInstanceSize(sizeof(C));
        C::DescribeClass(storage);
        return storage;
    }();
    return info;
}

}  // namespace XmlClassDetail

// Options of one XML-attribute description, set right after it is added.
template <class A>
class XmlAttributeDeclaration {
public:
    explicit XmlAttributeDeclaration(XmlAttributeTypeInfo& description)
        : description_(description) {}

    // Takes the value of the same attribute of the enclosing element when
    // not set.
    XmlAttributeDeclaration& Inherited() {
        static_assert(
            requires { requires A::kInheritable; },
            "only TXmlAttribute members inherit; use TXmlAttribute<T>");
        description_.SetInherited(true);
        return *this;
    }
    // Style rules and inline styles of the document apply.
    XmlAttributeDeclaration& Styled() {
        description_.SetStyled(true);
        return *this;
    }
    // The value when nothing else gives one: a member of the same class
    // made from `arguments`, which must come out set.
    template <class... Args>
    XmlAttributeDeclaration& Default(Args&&... arguments) {
        std::unique_ptr<XmlAttribute> member(
            NewObject<A>(u"default attribute member", std::forward<Args>(arguments)...));
        RaiseCoreErrorIf(!member->IsSet(), u"Internal error (The default of '%s' is not set).",
                         description_.GetName());
        description_.SetDefault(std::move(member));
        return *this;
    }
    // Only an attribute in this namespace binds (its canonical prefix makes
    // the qualified name).
    XmlAttributeDeclaration& Namespace(const XmlNamespace& ns) {
        description_.SetNamespace(ns.GetUri(), ns.GetPrefix());
        return *this;
    }

private:
    XmlAttributeTypeInfo& description_;
};

class XmlText;
// The local name under which the loader asks for text objects.
inline constexpr const char16_t* kTextObjectName = u"text()";
// Enters XmlText's factory into `ns` under kTextObjectName (XmlText.cpp).
COREKIT_API void RegisterTextObjects(XmlNamespace& ns);
// The local names under which the loader asks for comment and processing
// instruction objects, and the calls that enter the framework's classes
// for them into a namespace (XmlComment.cpp, XmlProcessingInstruction.cpp).
inline constexpr const char16_t* kCommentObjectName = u"comment()";
inline constexpr const char16_t* kProcessingInstructionObjectName = u"processing-instruction()";
COREKIT_API void RegisterCommentObjects(XmlNamespace& ns);
COREKIT_API void RegisterProcessingInstructionObjects(XmlNamespace& ns);

template <class C>
class XmlClassBuilder {
public:
    explicit XmlClassBuilder(XmlObjectTypeInfo& info) : info_(info) {}

    // The class's element description; with a factory, also entered into
    // the namespace under the local name.
    template <bool WithFactory>
    void Element(XmlNamespace& ns, const char16_t* localName, bool passThrough) {
        XmlObjectFactory* factory = nullptr;
        if constexpr (WithFactory)
            factory = &XmlObjectFactoryImpl<C>::Instance();
        // A derived class's description runs its bases' descriptions on the
        // same type information after its own element: only the first
        // element of a type information is the class's, and only its
        // factory enters the namespace, so a base never takes its local
        // name back from the class described after it.
        const AttributeTypeInfoList* elements = info_.GetDescriptions(KindElement);
        const bool ownElement = !elements || elements->empty();
        auto* element =
            NewObject<XmlElementTypeInfo>(u"XmlElementTypeInfo", &info_, localName, ns.GetUri(),
                                          ns.GetPrefix(), factory, passThrough);
        element->SetWriteUnprefixed(ns.WritesUnprefixed());
        info_.Add(element);
        if (factory && ownElement)
            ns.RegisterFactory(localName, factory);
    }

    template <class A, class B>
    XmlAttributeDeclaration<A> Attribute(A B::*member, const char16_t* name, std::uint32_t id = 0) {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        static_assert(std::is_base_of_v<XmlAttribute, A>,
                      "XML attributes are XmlAttribute members");
        auto* description =
            NewObject<XmlAttributeTypeInfo>(u"XmlAttributeTypeInfo", Offset(member), &info_, name,
                                            id, &XmlAttributeValueBinder<A>::Instance());
        info_.Add(description);
        return XmlAttributeDeclaration<A>(*description);
    }

    // A slot for children named `localName` in `ns`; children of another
    // namespace are not accepted.
    template <class M, class B>
    void Child(M B::*member, const XmlNamespace& ns, const char16_t* localName) {
        AddChild(member, ns.GetUri(), localName, ns.GetPrefix());
    }
    template <class M, class B>
    void Children(M B::*member, const XmlNamespace& ns,
                  std::initializer_list<const char16_t*> localNames) {
        for (const char16_t* localName : localNames)
            AddChild(member, ns.GetUri(), localName, ns.GetPrefix());
    }
    // A slot for children named `localName` in any namespace, each made by
    // its own namespace's factory.
    template <class M, class B>
    void ChildOfAnyNamespace(M B::*member, const char16_t* localName, const char16_t* prefix) {
        AddChild(member, nullptr, localName, prefix);
    }
    // The wildcard slot: elements no other slot takes are captured whole.
    template <class M, class B>
    void AnyChild(M B::*member) {
        static_assert(std::is_base_of_v<typename M::ChildType, XmlAnyElement>,
                      "a wildcard slot holds XmlAnyElement children: its member's ChildType "
                      "must be XmlAnyElement or one of its bases");
        const XmlNamespace& any = XmlNamespace::Any();
        AddChild(member, any.GetUri(), u"", any.GetPrefix());
    }

    // The slot for the runs of character data of mixed content (XmlText
    // objects, see XmlText.h), usually the list member of the element
    // children so that text and elements keep their order.
    template <class M, class B>
    void TextChildren(M B::*member, XmlNamespace& ns) {
        static_assert(std::is_base_of_v<typename M::ChildType, XmlText>,
                      "a text slot holds XmlText children: its member's ChildType must be XmlText "
                      "or one of its bases");
        RegisterTextObjects(ns);
        AddChild(member, ns.GetUri(), kTextObjectName, ns.GetPrefix());
    }

    // The slots for comments (XmlComment objects, see XmlComment.h) and
    // processing instructions (XmlProcessingInstruction) inside the
    // element, usually the list member of the element children so that
    // they keep their places among them.
    template <class M, class B>
    void CommentChildren(M B::*member, XmlNamespace& ns) {
        static_assert(std::is_base_of_v<typename M::ChildType, XmlComment>,
                      "a comment slot holds XmlComment children: its member's ChildType must be "
                      "XmlComment or one of its bases");
        RegisterCommentObjects(ns);
        AddChild(member, ns.GetUri(), kCommentObjectName, ns.GetPrefix());
    }
    template <class M, class B>
    void ProcessingInstructionChildren(M B::*member, XmlNamespace& ns) {
        static_assert(std::is_base_of_v<typename M::ChildType, XmlProcessingInstruction>,
                      "a processing instruction slot holds XmlProcessingInstruction children: its "
                      "member's ChildType must be XmlProcessingInstruction or one of its bases");
        RegisterProcessingInstructionObjects(ns);
        AddChild(member, ns.GetUri(), kProcessingInstructionObjectName, ns.GetPrefix());
    }

    template <class B>
    void Text(TextAttribute B::*member) {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        info_.Add(NewObject<XmlTextAttributeTypeInfo>(
            u"XmlTextAttributeTypeInfo", Offset(member), &info_,
            &XmlAttributeValueBinder<TextAttribute>::Instance()));
    }

    template <class G, class B>
    void Group(XmlAttributeGroup<G> B::*member, const char16_t* name,
               const char16_t* prefix = nullptr) {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        XmlClassDetail::DescribeMemberClass<XmlAttributeGroup<G>>();
        info_.Add(NewObject<XmlAttributeGroupMemberTypeInfo<G>>(
            u"XmlAttributeGroupTypeInfo", Offset(member), &info_, name, prefix));
    }

    // The ready-made attribute fallback: the member keeps every attribute
    // of a start tag that no attribute description or group took.
    template <class B>
    void OtherAttributes(XmlOtherAttributes B::*member, const char16_t* name = u"#other") {
        Fallback<XmlOtherAttributesTypeInfo>(member, name);
    }

    // An attribute fallback of the library's own: D derives from
    // XmlAttributeFallbackTypeInfo and is constructed from (offset, owning
    // type, name, arguments...). Fallbacks are offered what the attribute
    // descriptions and groups refused, in the order declared.
    template <class D, class M, class B, class... Args>
    D& Fallback(M B::*member, const char16_t* name, Args&&... arguments) {
        static_assert(std::is_base_of_v<XmlAttributeFallbackTypeInfo, D>,
                      "a fallback description derives from XmlAttributeFallbackTypeInfo");
        return Describe<D>(member, name, std::forward<Args>(arguments)...);
    }

    // Any description class D of the library's own, constructed from
    // (offset, owning type, arguments...), e.g. an attribute group
    // description of its own.
    template <class D, class M, class B, class... Args>
    D& Describe(M B::*member, Args&&... arguments) {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        D* description = NewObject<D>(u"AttributeTypeInfo", Offset(member), &info_,
                                      std::forward<Args>(arguments)...);
        info_.Add(description);
        return *description;
    }

private:
    template <class M, class B>
    static std::uint32_t Offset(M B::*member) {
        M C::*own = member;
        return XmlClassDetail::MemberOffset<C, M>(own);
    }

    template <class M, class B>
    void AddChild(M B::*member, const char16_t* uri, const char16_t* localName,
                  const char16_t* prefix) {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        static_assert(std::is_base_of_v<XmlObject, typename M::ChildType>,
                      "a child slot's member holds XmlObject children (its ChildType)");
        XmlClassDetail::DescribeMemberClass<M>();
        info_.Add(NewObject<XmlElementAttributeTypeInfo>(
            u"XmlElementAttributeTypeInfo", Offset(member), &info_, uri, localName, prefix,
            &XmlElementAttributeValueBinder<M>::Instance()));
    }

    XmlObjectTypeInfo& info_;
};
