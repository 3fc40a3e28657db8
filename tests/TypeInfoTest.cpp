// Type information: lists, indexes and their first/last rules, type
// numbers, group index, the framework's own descriptions.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ObjectModelFixture.h"
#include "xml/model/DTEnumValueTypeInfo.h"
#include "xml/model/DTValueEditorTypeTypeInfo.h"
#include "xml/model/XmlOtherAttributes.h"

using namespace fixture;

namespace {

// Collects each description's name in list order. A null list gives an empty vector, so a kind
// with no descriptions can be compared with {} instead of being dereferenced.
std::vector<std::u16string> Names(const AttributeTypeInfoList* list) {
    std::vector<std::u16string> names;
    if (list)
        for (const auto& d : *list)
            names.push_back(d->GetName());
    return names;
}

// Box's own attributes come first, then "size" and "name", which the Small test below shows belong
// to Node. The element list ends with XmlObject's "xcr:", so each base's entries follow the
// class's own.
TEST(TypeInfo, ListsHoldTheClassFirstThenItsBases) {
    const ObjectTypeInfo& box = Box::ClassTypeInfo();
    EXPECT_EQ(Names(box.GetDescriptions(KindAttribute)),
              (std::vector<std::u16string>{u"depth", u"visible", u"ratio", u"scale", u"big",
                                           u"size", u"name"}));
    EXPECT_EQ(Names(box.GetDescriptions(KindElement)),
              (std::vector<std::u16string>{u"t:box", u"t:", u"xcr:"}));
    EXPECT_EQ(Names(box.GetDescriptions(KindChildElement)),
              (std::vector<std::u16string>{u"t:box", u"t:leaf", u"t:small", u"any:"}));
    // One member list entry per child member, however many names it takes.
    ASSERT_NE(box.GetMemberDescriptions(KindChildElement), nullptr);
    // The child element list holds four names (t:box, t:leaf, t:small, any:), but the member list
    // has one entry, so a single child member accounts for all four.
    EXPECT_EQ(box.GetMemberDescriptions(KindChildElement)->size(), 1u);
    EXPECT_EQ(Names(box.GetDescriptions(KindText)), (std::vector<std::u16string>{u"#text"}));
    // A kind with no entries gives null, not an empty list; Names and the tests rely on that.
    EXPECT_EQ(box.GetDescriptions(KindAttributeFallback), nullptr);
    EXPECT_EQ(box.GetMemberDescriptions(KindEnumValue), nullptr);
}

TEST(TypeInfo, ARedescribedMemberIsListedOnceAndIndexedByTheBase) {
    const ObjectTypeInfo& small = Small::ClassTypeInfo();
    const auto* all = small.GetDescriptions(KindAttribute);
    ASSERT_NE(all, nullptr);
    // Small describes "size" again, so the full list has three entries while the member list,
    // which counts members, has two.
    ASSERT_EQ(all->size(), 3u);  // Small's size, Node's size, Node's name
    const auto* members = small.GetMemberDescriptions(KindAttribute);
    ASSERT_EQ(members->size(), 2u);
    // The member list keeps the first added (Small's), the indexes the last
    // added (Node's).
    AttributeTypeInfo* own = (*all)[0].Get();
    AttributeTypeInfo* base = (*all)[1].Get();
    EXPECT_EQ((*members)[0].Get(), own);
    // The name, offset and id lookups all give Node's entry, even though the member list keeps
    // Small's. Both entries share one offset, as the last check shows.
    EXPECT_EQ(small.FindByName(KindAttribute, u"size"), base);
    EXPECT_EQ(small.FindByOffset(KindAttribute, own->GetOffset()), base);
    EXPECT_EQ(small.FindById(KindAttribute, kSizeId), base);
    EXPECT_EQ(own->GetOffset(), base->GetOffset());
}

TEST(TypeInfo, LookupsByOffsetNameAndId) {
    const XmlElementTypeInfo& box = Box::ClassElementTypeInfo();
    Box object;
    // The offset is measured from the XmlObject part of Box rather than from the Box object
    // itself, which is the base that FindAttributeByMember expects.
    const auto offset =
        static_cast<std::uint32_t>(reinterpret_cast<char*>(&object.ratio) -
                                   reinterpret_cast<char*>(static_cast<XmlObject*>(&object)));
    ASSERT_NE(box.FindAttributeByMember(offset), nullptr);
    EXPECT_EQ(box.FindAttributeByMember(offset)->GetName(), u"ratio");
    // Only the exact name "ratio" matches, so "Ratio" finds nothing.
    EXPECT_EQ(box.FindAttributeByName(u"Ratio"), nullptr);  // case-sensitive
    EXPECT_EQ(box.FindAttributeById(kDepthId)->GetName(), u"depth");
    EXPECT_EQ(box.FindAttributeById(999), nullptr);
    // A class without ids answers none at once.
    EXPECT_FALSE(Holder::ClassTypeInfo().HasIds(KindAttribute));
    // Holder reports no attribute ids, so the lookup returns null without a match.
    EXPECT_EQ(Holder::ClassElementTypeInfo().FindAttributeById(kSizeId), nullptr);
}

TEST(TypeInfo, ElementDescriptionsOfTheFramework) {
    const XmlElementTypeInfo& object = XmlObject::ClassElementTypeInfo();
    EXPECT_EQ(object.GetName(), u"xcr:");
    // XmlObject's element has no factory. XmlAnyElement's element has one, and the wildcard
    // namespace answers the empty name.
    EXPECT_EQ(object.GetFactory(), nullptr);
    EXPECT_EQ(object.GetNamespaceUri(), kFrameworkNamespaceUri);
    const XmlElementTypeInfo& any = XmlAnyElement::ClassElementTypeInfo();
    EXPECT_EQ(any.GetName(), u"any:");
    EXPECT_TRUE(any.IsWildcardNamespace());
    ASSERT_NE(any.GetFactory(), nullptr);
    EXPECT_TRUE(XmlNamespace::Any().HasFactory(u""));
    // XmlAnyElement's list: its own element, then XmlObject's.
    EXPECT_EQ(Names(XmlAnyElement::ClassTypeInfo().GetDescriptions(KindElement)),
              (std::vector<std::u16string>{u"any:", u"xcr:"}));
}

// Seven distinct classes must yield seven distinct numbers, and none may be zero.
TEST(TypeInfo, TypeNumbersAreDistinctPerClassAndSharedByItsObjects) {
    std::set<std::uint32_t> numbers;
    for (const ObjectTypeInfo* info :
         {static_cast<const ObjectTypeInfo*>(&XmlObject::ClassTypeInfo()),
          static_cast<const ObjectTypeInfo*>(&XmlAnyElement::ClassTypeInfo()),
          static_cast<const ObjectTypeInfo*>(&Box::ClassTypeInfo()),
          static_cast<const ObjectTypeInfo*>(&Node::ClassTypeInfo()),
          &AttributeClassTypeInfo<TXmlAttribute<std::int32_t>>(),
          &AttributeClassTypeInfo<TXmlNonInheritableAttribute<std::int32_t>>(),
          &AttributeClassTypeInfo<TextAttribute>()})
        numbers.insert(info->GetTypeNumber());
    EXPECT_EQ(numbers.size(), 7u);
    EXPECT_EQ(numbers.count(0), 0u);
    Box box;
    // An object reports its class's number, and so does a member attribute: Box's depth shares the
    // number of TXmlAttribute<std::int32_t>.
    EXPECT_EQ(box.GetTypeInfo().GetTypeNumber(), Box::ClassTypeInfo().GetTypeNumber());
    EXPECT_EQ(box.depth.GetTypeInfo().GetTypeNumber(),
              AttributeClassTypeInfo<TXmlAttribute<std::int32_t>>().GetTypeNumber());
}

// The probe is built after start-up. Since each construction takes the next number, every
// description made during start-up must have a lower number, and each case names itself on
// failure.
TEST(TypeInfo, FrameworkAndMemberClassesAreDescribedAtStartUp) {
    // Made now: every type information built during start-up has a lower
    // number (numbers count constructions).
    const ObjectTypeInfo probe;
    const struct {
        const char* name;
        const ObjectTypeInfo& info;
    } cases[] = {
        {"XmlObject", XmlObject::ClassTypeInfo()},
        {"XmlAnyElement", XmlAnyElement::ClassTypeInfo()},
        {"XmlObjectList<XmlObject>", AttributeClassTypeInfo<XmlObjectList<XmlObject>>()},
        {"TextAttribute", AttributeClassTypeInfo<TextAttribute>()},
        {"TXmlAttribute<bool>", AttributeClassTypeInfo<TXmlAttribute<bool>>()},
        {"TXmlNonInheritableAttribute<WideString>",
         AttributeClassTypeInfo<TXmlNonInheritableAttribute<WideString>>()},
        {"XmlOtherAttributes", AttributeClassTypeInfo<XmlOtherAttributes>()},
        // Member classes of the templates, made for the fixture's classes.
        {"XmlObjPtr<Leaf>", AttributeClassTypeInfo<XmlObjPtr<Leaf>>()},
        {"XmlAttributeGroup<Paint>", AttributeClassTypeInfo<XmlAttributeGroup<Paint>>()},
        {"XmlAttributeGroup<Outer>", AttributeClassTypeInfo<XmlAttributeGroup<Outer>>()},
        {"Holder", Holder::ClassTypeInfo()},
    };
    for (const auto& c : cases)
        EXPECT_LT(c.info.GetTypeNumber(), probe.GetTypeNumber()) << c.name;
    // The class's element description and the one an instance reports are the same object.
    EXPECT_EQ(&XmlObject::ClassElementTypeInfo(), XmlObject().GetElementTypeInfo());
}

// The bool attribute class carries editor type 2 and the enum values "true" and "false". The
// wide-string class carries editor type 1 and no enum values. TextAttribute carries no editor
// entry.
TEST(TypeInfo, AttributeClassesCarryTheirDesignTimeEntries) {
    const ObjectTypeInfo& boolean = AttributeClassTypeInfo<TXmlAttribute<bool>>();
    const auto* editor = boolean.GetDescriptions(KindValueEditorType);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(static_cast<DTValueEditorTypeTypeInfo&>(*(*editor)[0]).GetEditorType(), 2u);
    EXPECT_EQ(Names(boolean.GetDescriptions(KindEnumValue)),
              (std::vector<std::u16string>{u"true", u"false"}));
    const ObjectTypeInfo& text = AttributeClassTypeInfo<TXmlNonInheritableAttribute<WideString>>();
    EXPECT_EQ(
        static_cast<DTValueEditorTypeTypeInfo&>(*(*text.GetDescriptions(KindValueEditorType))[0])
            .GetEditorType(),
        1u);
    EXPECT_EQ(text.GetDescriptions(KindEnumValue), nullptr);
    EXPECT_EQ(AttributeClassTypeInfo<TextAttribute>().GetDescriptions(KindValueEditorType),
              nullptr);
}

// Paint's ids sit inside Outer's group, which Holder holds. The index maps them to Holder's top
// group "outer" rather than to the nested one. kSizeId is not a group member, so it finds nothing.
TEST(TypeInfo, TheGroupIndexLeadsThroughNestedGroupsToTheTopGroup) {
    const XmlObjectTypeInfo& holder = Holder::ClassTypeInfo();
    // Paint's ids are reached through Outer's group, indexed under Holder's
    // own group description "outer".
    ASSERT_NE(holder.FindGroupById(kColorId), nullptr);
    EXPECT_EQ(holder.FindGroupById(kColorId)->GetName(), u"outer");
    EXPECT_EQ(holder.FindGroupById(kWeightId)->GetName(), u"outer");
    EXPECT_EQ(holder.FindGroupById(kSizeId), nullptr);
    // Paint's element description is pass-through, which is what lets its members be reached
    // through the enclosing group.
    EXPECT_TRUE(Paint::ClassElementTypeInfo().IsPassThrough());
}

}  // namespace
