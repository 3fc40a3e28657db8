// The bases of the attribute members that element classes declare:
//
//   Attribute          an Object with a virtual destructor
//   XmlBaseAttribute   adds SetOwner: attaching the member to its element
//   XmlAttribute       a member bound to one XML attribute: owner link,
//                      cached description, CopyFrom, IsSet, Reset,
//                      DropInheritanceCaches and GetEffectiveText
//
// The bases are byte-packed so that the typed members built on them carry
// no alignment gaps.
#pragma once

#include <cstdint>
#include <string>

#include "modules/system/Export.h"
#include "xml/model/Object.h"

class XmlObject;
class XmlAttributeTypeInfo;

#pragma pack(push, 1)

class COREKIT_API Attribute : public Object {
public:
    Attribute() = default;
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;
    virtual ~Attribute() = default;
};

class COREKIT_API XmlBaseAttribute : public Attribute {
public:
    virtual void SetOwner(XmlObject* owner) = 0;
};

class COREKIT_API XmlAttribute : public XmlBaseAttribute {
public:
    // Copies value and set state from `source`, a member of the same value
    // type: only an explicit value, or with `effective` the value it reads.
    virtual void CopyFrom(const XmlAttribute& source, bool effective) = 0;
    virtual bool IsSet() const = 0;
    virtual void Reset() = 0;
    // Forgets what the member cached about the tree around it (the
    // inheritable typed attributes' source shortcut and has-value answer);
    // members without such caches do nothing.
    virtual void DropInheritanceCaches() {}
    // The text form of the value the member reads (what its GetValue gives):
    // its own value; else, as its class resolves them, a style value, the
    // enclosing element's value, the default. False, and `text` unchanged,
    // when it reads no value at all. Needs an owner, as GetAttributeInfo.
    //
    // This one reads the own value, else the same attribute of the
    // enclosing element when the description is Inherited(), else the
    // default, all through the description's binder; style values only a
    // class of its own can read (it can make a member to parse them into),
    // so a class declared Styled() overrides it. Inline, so that the class
    // keeps no key function: a library deriving member classes from it
    // needs no virtual table of it from the corekit library.
    virtual bool GetEffectiveText(std::u16string& text) const;

    XmlObject* GetOwner() const noexcept { return owner_; }
    // The member's description, found through the owner's element class on
    // first use. Raises an internal error while the member has no owner.
    XmlAttributeTypeInfo& GetAttributeInfo() const;

protected:
    XmlObject* owner_ = nullptr;
    mutable XmlAttributeTypeInfo* description_ = nullptr;
};

#pragma pack(pop)

// Lookups the typed members make on the tree around them.
namespace AttributeLookup {
// The element whose parent and styles govern the member: its owner, or the
// first element above it whose class is not pass-through; none outside a
// tree.
COREKIT_API XmlObject* GetContextElement(const XmlAttribute& member);
// The same attribute on the parent of the member's context element, by id
// when the description has one, else by name; none when absent.
COREKIT_API XmlAttribute* FindOnParent(const XmlAttribute& member,
                                       const XmlAttributeTypeInfo& description);
// Runs the style lookup for the member into `result`, an unattached member
// of the same class; true when it put a value there.
COREKIT_API bool FindStyledValue(XmlAttribute& result, const XmlAttribute& member,
                                 const XmlAttributeTypeInfo& description);
// What XmlAttribute::GetEffectiveText reads: the own value, the enclosing
// element's, the default, through the description's binder.
COREKIT_API bool ReadEffectiveText(const XmlAttribute& member, std::u16string& text);
}  // namespace AttributeLookup

inline bool XmlAttribute::GetEffectiveText(std::u16string& text) const {
    return AttributeLookup::ReadEffectiveText(*this, text);
}
