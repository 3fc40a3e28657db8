/*
 * Implements the base element object: attaching members to their owner, reaching the document and
 * its style resolver, copying attributes, recording namespace prefixes, a process-wide epoch that
 * tells members whether their inheritance shortcuts are still current, and the lookups that
 * attribute members use. SetParent calls InitializeMembers, whose SetOwner calls reach child
 * lists, which call SetParent on each child, so attaching one object attaches its whole subtree.
 * Attribute members are found by name or id in the class first and then through its attribute
 * groups. Style and inheritance reads start from GetContextElement, and ReadEffectiveText picks
 * the own value, an inherited one or the default, in that order.
 */
#include "xml/model/XmlObject.h"

#include "services/CoreError.h"
#include "xml/model/NewObject.h"
#include "xml/model/StyleResolver.h"
#include "xml/model/TextAttribute.h"
#include "xml/model/XmlAttributeBinder.h"
#include "xml/model/XmlAttributeGroupTypeInfo.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlClassNames.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlInlineStyle.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlObjectTypeInfo.h"

// The shortcut epoch lives in the object's tail padding: the header stays
// two virtual table pointers, the count and the parent link.
static_assert(sizeof(XmlObject) == 32);

namespace {

// Seen as XmlBaseAttribute, both attribute and child members can be given SetOwner.
XmlBaseAttribute& MemberOf(const AttributeTypeInfo& description, XmlObject* object) {
    return description.MemberOf<XmlBaseAttribute>(object);
}

// The name shown in the initialization error: qualified for attributes and groups, the plain name
// for any other kind.
const std::u16string& QualifiedNameOf(const AttributeTypeInfo& description) {
    if (description.GetKind() == KindAttribute)
        return static_cast<const XmlAttributeTypeInfo&>(description).GetQualifiedName();
    if (description.GetKind() == KindAttributeGroup)
        return static_cast<const XmlAttributeGroupTypeInfo&>(description).GetQualifiedName();
    return description.GetName();
}

}  // namespace

XmlObject::~XmlObject() = default;

const ObjectTypeInfo& XmlObject::GetTypeInfo() const {
    return ClassTypeInfo();
}

// The load and save entry points live with the reader and writer code, in
// xml/io/XmlObjectLoading.cpp and xml/io/XmlObjectSaving.cpp.

void XmlObject::SetParent(XmlObject* parent) {
    // The link is set before members are attached, and OnParentSet runs only after every member,
    // and through child lists the whole subtree, has been attached.
    parent_ = parent;
    InitializeMembers();
    OnParentSet();
}

void XmlObject::InitializeMembers() {
    const ObjectTypeInfo& type = GetTypeInfo();
    type.PrefetchInstance(this);
    // Attributes and attribute groups are attached first, each inside its own try block; child
    // members follow, and a failure there is not caught here.
    for (const std::uint32_t kind : {KindAttribute, KindAttributeGroup}) {
        const auto* members = type.GetMemberDescriptions(kind);
        if (!members)
            continue;
        for (const auto& description : *members) {
            try {
                MemberOf(*description, this).SetOwner(this);
            } catch (...) {
                const SourcePosition& position = GetSourcePosition();
                // An empty source name is the shared record without a position, so the error is
                // raised without one.
                if (position.sourceName.Length() != 0)
                    RaiseCoreErrorAt(position, u"Failed to initialize XML object attribute '%s'.",
                                     QualifiedNameOf(*description));
                RaiseCoreError(u"Failed to initialize XML object attribute '%s'.",
                               QualifiedNameOf(*description));
            }
        }
    }
    if (const auto* children = type.GetMemberDescriptions(KindChildElement)) {
        for (const auto& description : *children)
            MemberOf(*description, this).SetOwner(this);
    }
}

const SourcePosition& XmlObject::GetSourcePosition() const {
    // One default record shared by every object whose class keeps no position of its own.
    static const SourcePosition none;
    return none;
}

XmlObject* XmlObject::GetDocument() {
    // Climbs parent links until a class that overrides this, such as a document returning itself,
    // answers; an object with no such ancestor gets null.
    return parent_ ? parent_->GetDocument() : nullptr;
}

StyleResolver* XmlObject::GetStyleResolver() {
    XmlObject* document = GetDocument();
    // A document class that forgot its resolver must not send the call
    // back here for ever.
    if (!document || document == this)
        return nullptr;
    // The recursion stops at a document class that overrides this; the guard above catches one
    // that does not.
    return document->GetStyleResolver();
}

void XmlObject::CopyAttributes(const XmlObject& source) {
    const ObjectTypeInfo& from = source.GetTypeInfo();
    const ObjectTypeInfo& to = GetTypeInfo();
    // MemberOf takes a non-const object; the source's members are only read through CopyFrom.
    auto* sourceObject = const_cast<XmlObject*>(&source);
    const auto* fromAttributes = from.GetMemberDescriptions(KindAttribute);
    const auto* toAttributes = to.GetMemberDescriptions(KindAttribute);
    if (fromAttributes && toAttributes) {
        // Members are paired by list position, not by name: with 5 source attributes and 3
        // destination ones, only the first three are copied.
        const std::size_t count = std::min(fromAttributes->size(), toAttributes->size());
        for (std::size_t i = 0; i < count; ++i) {
            auto& destination = (*toAttributes)[i]->MemberOf<XmlAttribute>(this);
            destination.CopyFrom((*fromAttributes)[i]->MemberOf<XmlAttribute>(sourceObject), false);
        }
    }
    const auto* fromGroups = from.GetMemberDescriptions(KindAttributeGroup);
    const auto* toGroups = to.GetMemberDescriptions(KindAttributeGroup);
    if (fromGroups && toGroups) {
        const std::size_t count = std::min(fromGroups->size(), toGroups->size());
        for (std::size_t i = 0; i < count; ++i) {
            auto* destination = static_cast<XmlAttributeGroupTypeInfo*>((*toGroups)[i].Get());
            auto* origin = static_cast<XmlAttributeGroupTypeInfo*>((*fromGroups)[i].Get());
            // Each pair of groups recurses into the group objects, so nested groups are copied at
            // every depth.
            destination->GetGroupObject(this)->CopyAttributes(
                *origin->GetGroupObject(sourceObject));
        }
    }
}

const XmlElementTypeInfo* XmlObject::GetElementTypeInfo() const {
    return &ClassElementTypeInfo();
}

void XmlObject::RecordNamespaceDeclaration(std::u16string_view prefix, std::u16string_view uri) {
    NamespacePrefixMap* prefixes = GetNamespacePrefixes();
    // Only a document class supplies a map; on other objects the declaration is dropped.
    if (!prefixes)
        return;
    const auto found = prefixes->find(prefix);
    // A new prefix, or one recorded with an empty URI, takes this URI.
    if (found == prefixes->end() || found->second.empty()) {
        (*prefixes)[std::u16string(prefix)] = std::u16string(uri);
        return;
    }
    if (found->second == uri)
        return;
    // Bound again below to another URI. That namespace is recorded under a
    // prefix of its own, the first free numbered one ("p1"), unless it has
    // one already: a save declares it on the root with the others, and the
    // saved text loads to the same map.
    for (const auto& [declared, declaredUri] : *prefixes) {
        // If this URI already has any prefix, no new one is made.
        if (declaredUri == uri)
            return;
    }
    // Trace: with {"a": "u1", "a1": "u3"}, recording "a" for "u2" skips "a1" and stores "a2" ->
    // "u2".
    for (std::uint32_t number = 1;; ++number) {
        std::u16string numbered(prefix);
        // The ASCII digits widen directly into UTF-16 code units.
        for (const char digit : std::to_string(number))
            numbered.push_back(static_cast<char16_t>(digit));
        if (prefixes->find(numbered) == prefixes->end()) {
            (*prefixes)[std::move(numbered)] = std::u16string(uri);
            return;
        }
    }
}

XmlObjectTypeInfo& XmlObject::ClassTypeInfo() {
    // The local static makes DescribeClass run exactly once, on first use, under the language's
    // thread-safe initialization of statics.
    static XmlObjectTypeInfo& info = []() -> XmlObjectTypeInfo& {
        static XmlObjectTypeInfo storage;
        DescribeClass(storage);
        return storage;
    }();
    return info;
}

const XmlElementTypeInfo& XmlObject::ClassElementTypeInfo() {
    // Cached after the first call; FirstElementTypeInfo raises if the description has no element
    // entry.
    static const XmlElementTypeInfo& element = FirstElementTypeInfo(ClassTypeInfo());
    return element;
}

void XmlObject::DescribeClass(XmlObjectTypeInfo& info) {
    const XmlNamespace& ns = XmlNamespace::Framework();
    // A single element description in the framework namespace; Finalize must follow every Add,
    // since it indexes what has been added.
    info.Add(NewObject<XmlElementTypeInfo>(u"XmlElementTypeInfo", &info, u"", ns.GetUri(),
                                           ns.GetPrefix(), nullptr));
    info.Finalize();
}

void XmlObject::RenewAttributeCaches() {
    if (const auto* members = GetTypeInfo().GetMemberDescriptions(KindAttribute)) {
        // Only direct attribute members are reset here, not those of attribute groups.
        for (const auto& description : *members)
            description->MemberOf<XmlAttribute>(this).DropInheritanceCaches();
    }
    // Mark the current epoch as recorded, so that the next change advances
    // it; a saturated epoch is never recorded.
    std::uint64_t word = AttributeEpoch::g_word.load(std::memory_order_relaxed);
    // Sets bit 0 unless it is already set or the epoch is saturated; a failed compare-exchange
    // reloads the word and the test runs again.
    while (
        (word >> 1) < AttributeEpoch::kLastEpoch && !(word & 1) &&
        !AttributeEpoch::g_word.compare_exchange_weak(word, word | 1, std::memory_order_relaxed)) {
    }
    // Trace: the word 6 (epoch 3, bit 0 clear) becomes 7 and the object records 3; a later Advance
    // turns it into 8, epoch 4, so the stamp 3 is stale. When saturated, 0 is stored, and it never
    // matches.
    const std::uint64_t epoch = (word >> 1) < AttributeEpoch::kLastEpoch ? word >> 1 : 0;
    // The 48-bit epoch is split into 16 high and 32 low bits to fit the two fields.
    cacheEpochHigh_ = static_cast<std::uint16_t>(epoch >> 32);
    cacheEpochLow_ = static_cast<std::uint32_t>(epoch);
}

namespace AttributeEpoch {

// Epoch 1 with bit 0 clear, so the stamp 0 of a fresh object is never current.
std::atomic<std::uint64_t> g_word{std::uint64_t{1} << 1};

void Advance() noexcept {
    std::uint64_t word = g_word.load(std::memory_order_relaxed);
    // Advances only when someone recorded the current epoch and it is below the last one; clearing
    // bit 0 makes further changes no-ops until the epoch is recorded again.
    while ((word & 1) && (word >> 1) < kLastEpoch &&
           !g_word.compare_exchange_weak(word, ((word >> 1) + 1) << 1, std::memory_order_relaxed)) {
    }
}

}  // namespace AttributeEpoch

const XmlElementTypeInfo& FirstElementTypeInfo(const XmlObjectTypeInfo& info) {
    const auto* elements = info.GetDescriptions(KindElement);
    if (!elements)
        RaiseCoreError(u"Internal error (a class has no element description).");
    // Only the first element description is returned; later ones are ignored.
    return static_cast<const XmlElementTypeInfo&>(*(*elements)[0]);
}

namespace {
// XmlObject's own description and the class of the system's child lists
// exist before the program's own code runs, like every other framework
// class's.
[[maybe_unused]] const XmlElementTypeInfo& g_xml_object_described =
    XmlObject::ClassElementTypeInfo();
[[maybe_unused]] const ObjectTypeInfo& g_object_list_described =
    AttributeClassTypeInfo<XmlObjectList<XmlObject>>();
}  // namespace

// --- lookups ---------------------------------------------------------------

XmlAttribute* FindAttributeByName(XmlObject* object, std::u16string_view name) {
    if (!object)
        return nullptr;
    const XmlElementTypeInfo* element = object->GetElementTypeInfo();
    // The class's own attributes come first; then each group's object is searched recursively in
    // group order, and the first match wins.
    if (XmlAttributeTypeInfo* found = element->FindAttributeByName(name))
        return &found->MemberOf<XmlAttribute>(object);
    if (const auto* groups = object->GetTypeInfo().GetDescriptions(KindAttributeGroup)) {
        for (const auto& group : *groups) {
            auto* description = static_cast<XmlAttributeGroupTypeInfo*>(group.Get());
            if (XmlAttribute* found =
                    FindAttributeByName(description->GetGroupObject(object), name))
                return found;
        }
    }
    return nullptr;
}

const XmlAttribute* FindAttributeByName(const XmlObject* object, std::u16string_view name) {
    // The lookup only reads; the cast lets the const form share the non-const search.
    return FindAttributeByName(const_cast<XmlObject*>(object), name);
}

XmlAttribute* FindAttributeById(XmlObject* object, std::uint32_t id) {
    // Each pass either finds the id on the current object or descends into the group the index
    // names for it; an id that no group indexes ends the search with null.
    while (object) {
        const XmlElementTypeInfo* element = object->GetElementTypeInfo();
        if (XmlAttributeTypeInfo* found = element->FindAttributeById(id))
            return &found->MemberOf<XmlAttribute>(object);
        const auto& type = static_cast<const XmlObjectTypeInfo&>(object->GetTypeInfo());
        XmlAttributeGroupTypeInfo* group = type.FindGroupById(id);
        if (!group)
            return nullptr;
        object = group->GetGroupObject(object);
    }
    return nullptr;
}

XmlObject* GetContextElement(const XmlAttribute& member) {
    XmlObject* element = member.GetOwner();
    // Pass-through elements are skipped, so their attributes never govern lookups; null if no
    // non-pass-through ancestor exists.
    while (element && element->GetElementTypeInfo()->IsPassThrough())
        element = element->GetParent();
    return element;
}

bool FindStyledValue(XmlAttribute& result, const XmlAttributeBinder& binder, XmlObject* element,
                     std::u16string_view name) {
    if (!element)
        return false;
    StyleResolver* resolver = element->GetStyleResolver();
    if (!resolver)
        return false;
    // Style rules are keyed by the element's local name.
    const std::u16string_view key = element->GetElementTypeInfo()->GetLocalName();

    // The member itself when it is set, else its default; none without
    // either.
    auto effective = [](const XmlAttribute* member) -> const XmlAttribute* {
        if (!member)
            return nullptr;
        if (member->IsSet())
            return member;
        return member->GetAttributeInfo().GetDefault();
    };
    auto parse = [&](std::u16string text) {
        ValueText record{1, kValueTextReplace, text};
        binder.FromText(result, record);
        // Success means the binder left the result set; a rejected text counts as not found.
        return result.IsSet();
    };

    bool found = false;
    if (const XmlAttribute* classes = effective(FindAttributeByName(element, u"class"))) {
        // With a "class" value (set, or a default) only its classes' rules
        // count.
        if (const auto* names = dynamic_cast<const XmlClassNames*>(classes)) {
            // Class names are tried in order, and the first nonempty rule text ends the search
            // even when parsing it fails.
            for (std::size_t i = 0; i < names->GetClassCount(); ++i) {
                std::u16string text = resolver->Lookup(key, names->GetClassName(i), name);
                if (!text.empty()) {
                    found = parse(std::move(text));
                    break;
                }
            }
        }
    } else {
        // No "class" member, or one that is unset without default: the rule
        // of the element name alone.
        std::u16string text = resolver->Lookup(key, u"", name);
        if (!text.empty())
            found = parse(std::move(text));
    }

    const XmlAttribute* styleMember = FindAttributeByName(element, u"style");
    // The inline style parses into the same result after any class rule, so its value replaces
    // that one; found stays true if either parse succeeded.
    if (const auto* style = dynamic_cast<const XmlInlineStyle*>(effective(styleMember))) {
        std::u16string text(style->GetPropertyValue(name));
        if (!text.empty() && parse(std::move(text)))
            found = true;
    }
    return found;
}

namespace AttributeLookup {

XmlObject* GetContextElement(const XmlAttribute& member) {
    return ::GetContextElement(member);
}

XmlAttribute* FindOnParent(const XmlAttribute& member, const XmlAttributeTypeInfo& description) {
    XmlObject* context = ::GetContextElement(member);
    // Inheritance starts at the context element's parent, not at the member owner's.
    if (!context || !context->GetParent())
        return nullptr;
    XmlObject* parent = context->GetParent();
    // A nonzero id is used in preference to the name.
    if (description.GetId() != 0)
        return FindAttributeById(parent, description.GetId());
    return FindAttributeByName(parent, description.GetName());
}

bool FindStyledValue(XmlAttribute& result, const XmlAttribute& member,
                     const XmlAttributeTypeInfo& description) {
    // The description's binder parses the styled text into the result.
    return ::FindStyledValue(result, *description.GetBinder(), ::GetContextElement(member),
                             description.GetName());
}

}  // namespace AttributeLookup

XmlAttributeTypeInfo& XmlAttribute::GetAttributeInfo() const {
    // The description is cached after the first successful search.
    if (description_)
        return *description_;
    if (!owner_)
        RaiseCoreError(
            u"Internal error (Can't get XML attribute info because element is not initialized).");
    // The member is located by its byte offset within the owner, measured from its
    // XmlBaseAttribute subobject, which the element description maps to a description.
    const auto offset = static_cast<std::uint32_t>(
        reinterpret_cast<const char*>(static_cast<const XmlBaseAttribute*>(this)) -
        reinterpret_cast<const char*>(owner_));
    XmlAttributeTypeInfo* found = owner_->GetElementTypeInfo()->FindAttributeByMember(offset);
    if (!found)
        RaiseCoreError(
            u"Internal error (Can't get XML attribute info: the member is not described).");
    description_ = found;
    return *found;
}

bool AttributeLookup::ReadEffectiveText(const XmlAttribute& member, std::u16string& text) {
    const XmlAttributeTypeInfo& description = member.GetAttributeInfo();
    ValueText record{1, kValueTextProduce, text};
    // Order of sources: own set value, then a same-class parent's effective text, then the
    // default; false only when none of them applies.
    if (member.IsSet()) {
        description.GetBinder()->ToText(member, record);
        return true;
    }
    if (description.IsInherited()) {
        // Only a member of the same class is the same attribute.
        const XmlAttribute* parent = FindOnParent(member, description);
        // A parent member of another class is not the same attribute, so the read falls through to
        // the default.
        if (parent && parent->GetTypeInfo().GetTypeNumber() == member.GetTypeInfo().GetTypeNumber())
            return parent->GetEffectiveText(text);
    }
    if (const XmlAttribute* fallback = description.GetDefault()) {
        description.GetBinder()->ToText(*fallback, record);
        return true;
    }
    return false;
}
