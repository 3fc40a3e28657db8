// SvgPropertyLookup: where the module's member classes take a value from
// when they have none of their own, or hold the keyword "inherit": the
// document's styles (for a member declared Styled()), then the same
// attribute of the enclosing element (for a member declared Inherited(),
// and for any member whose own or styled value is "inherit"), then the
// declared default. This is the order of the framework's typed attributes,
// with "inherit" reading like an unset member that inherits.
//
// Nothing is cached: every styled member is looked at on each read anyway
// (style values can change at any time), and "inherit" is rare.
#pragma once

#include <optional>
#include <type_traits>

#include "xml/model/Attribute.h"
#include "xml/model/ObjectTypeInfo.h"
#include "xml/model/XmlAttributeTypeInfo.h"

namespace SvgPropertyLookup {

// The same attribute on the parent of the member's context element when it
// is a member of the same class (an attribute of another class supplies
// nothing); none otherwise.
template <class M>
const M* SameOnParent(const M& member, const XmlAttributeTypeInfo& description) {
    const XmlAttribute* found = AttributeLookup::FindOnParent(member, description);
    if (!found || found->GetTypeInfo().GetTypeNumber() != member.GetTypeInfo().GetTypeNumber())
        return nullptr;
    return static_cast<const M*>(found);
}

// The value of `member`, which is unset or holds "inherit"; none when
// nothing gives one. M provides IsSet, IsInherit (it holds "inherit") and
// GetOwnValue (the value it holds), and is default-constructible (the
// style lookup parses into a fresh member). The walk up the tree is a loop,
// so a deep tree costs no stack.
template <class M>
auto TryResolve(const M& member)
    -> std::optional<std::remove_cvref_t<decltype(member.GetOwnValue())>> {
    const M* at = &member;
    for (;;) {
        const XmlAttributeTypeInfo& description = at->GetAttributeInfo();
        bool inherit = at->IsSet();  // set and asking here: it holds "inherit"
        if (description.IsStyled()) {
            M styled;
            if (AttributeLookup::FindStyledValue(styled, *at, description)) {
                if (!styled.IsInherit())
                    return styled.GetOwnValue();
                inherit = true;
            }
        }
        if (inherit || description.IsInherited()) {
            if (const M* parent = SameOnParent(*at, description)) {
                if (parent->IsSet() && !parent->IsInherit())
                    return parent->GetOwnValue();
                at = parent;
                continue;
            }
        }
        if (const XmlAttribute* fallback = description.GetDefault())
            return static_cast<const M*>(fallback)->GetOwnValue();
        return std::nullopt;
    }
}

// The same, with the value type's empty value when nothing gives one.
template <class M>
auto Resolve(const M& member) -> std::remove_cvref_t<decltype(member.GetOwnValue())> {
    return TryResolve(member).value_or(std::remove_cvref_t<decltype(member.GetOwnValue())>());
}

// Whether a value can be had without an explicit one: from the default or,
// for an inherited member, from the enclosing elements.
template <class M>
bool HasInheritedValue(const M& member) {
    if (!member.GetOwner())
        return false;
    const XmlAttributeTypeInfo& description = member.GetAttributeInfo();
    if (description.GetDefault())
        return true;
    if (!description.IsInherited())
        return false;
    const M* parent = SameOnParent(member, description);
    return parent && ((parent->IsSet() && !parent->IsInherit()) || HasInheritedValue(*parent));
}

}  // namespace SvgPropertyLookup
