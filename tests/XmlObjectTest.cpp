// XmlObject and the tree: attaching, attribute lookups through groups,
// copying attributes, the style lookup, child creation through the
// descriptions, and capturing unknown elements.
#include <gtest/gtest.h>

#include <map>

#include "ObjectModelFixture.h"
#include "RecordingListener.h"
#include "modules/system/Exception.h"
#include "platform/com/ComError.h"
#include "services/ECoreException.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/BindAttributes.h"
#include "xml/model/StyleResolver.h"
#include "xml/model/XmlClassNames.h"
#include "xml/model/XmlInlineStyle.h"
#include "xml/model/XmlOtherAttributes.h"

using namespace fixture;

namespace {

// --- classes of this test: a styled document ------------------------------

// "class": white-space separated names.
class ClassNames : public XmlAttribute, public XmlClassNames {
public:
    ClassNames() = default;
    // Parses at once, so a ClassNames built from text counts as set even when the text is empty or
    // all spaces and no names result.
    explicit ClassNames(std::u16string_view text) { Assign(text); }
    const ObjectTypeInfo& GetTypeInfo() const override {
        return AttributeClassTypeInfo<ClassNames>();
    }
    void SetOwner(XmlObject* owner) override { owner_ = owner; }
    // Copies both the names and the set flag. The cast to a reference throws std::bad_cast if the
    // source is another attribute class, and the bool argument is ignored.
    void CopyFrom(const XmlAttribute& source, bool) override {
        const auto& other = dynamic_cast<const ClassNames&>(source);
        names_ = other.names_;
        set_ = other.set_;
    }
    bool IsSet() const override { return set_; }
    void Reset() override { set_ = false; }
    // Replaces any earlier names rather than adding to them, because Assign clears the list first.
    void SetFromText(ValueText& record) { Assign(record.text); }
    // Joins the names with single spaces, so text read as "  a   b " is written back as "a b".
    // Runs of spaces and leading or trailing spaces are not kept.
    void ToText(ValueText& record) const {
        record.text.clear();
        for (const auto& n : names_)
            record.text += (record.text.empty() ? u"" : u" ") + n;
    }
    std::size_t GetClassCount() const override { return names_.size(); }
    // Indexes without a bounds check, so i must be below GetClassCount().
    std::u16string_view GetClassName(std::size_t i) const override { return names_[i]; }

private:
    // Splits on the space character only, so a tab or newline stays inside a name. The space
    // appended to a copy of the text flushes the last name: "a b" yields {"a", "b"}, and the empty
    // pieces between repeated spaces are dropped.
    void Assign(std::u16string_view text) {
        names_.clear();
        std::u16string current;
        for (char16_t c : std::u16string(text) + u" ") {
            if (c == u' ') {
                if (!current.empty())
                    names_.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        set_ = true;
    }
    // Class names in text order, exposed by index through GetClassName.
    std::vector<std::u16string> names_;
    // Kept apart from names_ being empty: text with no names still sets it, and Reset clears only
    // this flag while leaving the names in place.
    bool set_ = false;
};

// "style": "name:value" pairs separated by ';'.
class InlineStyle : public XmlAttribute, public XmlInlineStyle {
public:
    const ObjectTypeInfo& GetTypeInfo() const override {
        return AttributeClassTypeInfo<InlineStyle>();
    }
    void SetOwner(XmlObject* owner) override { owner_ = owner; }
    void CopyFrom(const XmlAttribute&, bool) override {}
    bool IsSet() const override { return set_; }
    void Reset() override { set_ = false; }
    // The ';' appended to a copy ends the last pair like the others. Each piece is split at its
    // first colon, so "fill:green;x" stores fill as "green" and ignores x, and "a:b:c" stores a as
    // "b:c". Spaces are not trimmed, and earlier pairs are not cleared, so a second parse adds to
    // or overwrites the map.
    void SetFromText(ValueText& record) {
        std::u16string text = record.text + u";";
        std::size_t start = 0;
        // end is the next ';' at or after start. Each round moves start past it, and the loop
        // stops once the appended ';' has been consumed.
        for (std::size_t end; (end = text.find(u';', start)) != std::u16string::npos;
             start = end + 1) {
            const std::u16string part = text.substr(start, end - start);
            const auto colon = part.find(u':');
            if (colon != std::u16string::npos)
                values_[part.substr(0, colon)] = part.substr(colon + 1);
        }
        set_ = true;
    }
    void ToText(ValueText&) const {}
    // Returns an empty view for an unknown property. A found value is a view into values_, so it
    // is only valid while that map entry is unchanged and the attribute lives.
    std::u16string_view GetPropertyValue(std::u16string_view property) const override {
        const auto found = values_.find(std::u16string(property));
        return found == values_.end() ? std::u16string_view() : std::u16string_view(found->second);
    }

private:
    // Property name to value, matched exactly and case-sensitively.
    std::map<std::u16string, std::u16string> values_;
    bool set_ = false;
};

// A StyleResolver backed by a plain map that also logs every key it is asked for, so tests can
// check which lookups happened and in what order.
class Rules : public StyleResolver {
public:
    std::map<std::u16string, std::u16string> rules;  // "element.class/property" -> value
    // mutable because Lookup is const but must still record each key.
    mutable std::vector<std::u16string> asked;
    // Builds the key as element "." class "/" property. For example, element "shape", class "a"
    // and property "fill" give "shape.a/fill", and an empty class gives "shape./fill", the
    // element-level rule. A missing key returns an empty string.
    std::u16string Lookup(std::u16string_view element, std::u16string_view className,
                          std::u16string_view property) const override {
        std::u16string key = std::u16string(element) + u"." + std::u16string(className) + u"/" +
                             std::u16string(property);
        // Recorded before the search, so misses appear in the log too.
        asked.push_back(key);
        const auto found = rules.find(key);
        return found == rules.end() ? std::u16string() : found->second;
    }
};

// Root of the style tests. It is its own document and hands out its Rules as the style resolver,
// which lets attached descendants reach the rules.
class Sheet : public XmlObject {
    COREKIT_XML_CLASS(Sheet, XmlObject)
public:
    Rules rules;
    XmlObjectList<XmlObject> shapes;
    XmlObject* GetDocument() override { return this; }
    StyleResolver* GetStyleResolver() override { return &rules; }
};

// Its fill can come from an explicit value, an inline style, class rules, an element rule or the
// default, as its description below allows.
class Shape : public XmlObject {
    COREKIT_XML_CLASS(Shape, XmlObject)
public:
    TXmlAttribute<WideString> fill;
    TXmlAttribute<bool> hidden;
    ClassNames classes;
    InlineStyle style;
};

// Without a "class" member the element-name rule applies.
class Plain : public XmlObject {
    // Styled but with no class or style member, so only the element-level rule can apply to it.
    COREKIT_XML_CLASS(Plain, XmlObject)
public:
    TXmlAttribute<WideString> fill;
};

// A member that cannot be attached.
class Exploding : public XmlAttribute {
public:
    const ObjectTypeInfo& GetTypeInfo() const override {
        return AttributeClassTypeInfo<Exploding>();
    }
    // Raises on every attach, so any object holding this member fails in SetParent. The tests use
    // it to check how that failure is reported.
    void SetOwner(XmlObject*) override { COREKIT_RAISE(System::UnreacheableCodeException()); }
    void CopyFrom(const XmlAttribute&, bool) override {}
    bool IsSet() const override { return false; }
    void Reset() override {}
    void SetFromText(ValueText&) {}
    void ToText(ValueText&) const {}
};

// The settable position lets a test check that the failure message gains a file and (line,column)
// prefix once a position is present.
class Fragile : public XmlObject {
    COREKIT_XML_CLASS(Fragile, XmlObject)
public:
    TXmlAttribute<std::int32_t> fine;
    Exploding bad;
    SourcePosition position;
    const SourcePosition& GetSourcePosition() const override { return position; }
};

// An attribute group with a member that cannot be attached, embedded by
// an element class.
class FragileGroup : public XmlObject {
    COREKIT_XML_CLASS(FragileGroup, XmlObject)
public:
    Exploding bad;
};

// A good member comes before the failing group, so a test can see that the earlier member was
// attached before the group failed.
class Wrapper : public XmlObject {
    COREKIT_XML_CLASS(Wrapper, XmlObject)
public:
    TXmlAttribute<std::int32_t> fine;
    XmlAttributeGroup<FragileGroup> fragile;
    SourcePosition position;
    const SourcePosition& GetSourcePosition() const override { return position; }
};

// --- classes of this test: attribute fallbacks ----------------------------

// A member that records the attributes its fallback was offered.
class OfferLog : public XmlBaseAttribute {
public:
    const ObjectTypeInfo& GetTypeInfo() const override {
        return AttributeClassTypeInfo<OfferLog>();
    }
    void SetOwner(XmlObject*) override {}
    // Local names in the order the fallback saw them.
    std::vector<std::u16string> offered;
};

// A fallback of the test's own: records the offer and declines it.
class LoggingFallback final : public XmlAttributeFallbackTypeInfo {
public:
    using XmlAttributeFallbackTypeInfo::XmlAttributeFallbackTypeInfo;
    // Always returns false, so every attribute it sees is passed on to the next fallback. It finds
    // its own log through MemberOf on the object being bound.
    bool TryBindAnyValue(XmlObject* object, XmlObject*, std::u16string_view,
                         std::u16string_view localName, platform::xml::ISAXAttributes*,
                         std::int32_t) const override {
        MemberOf<OfferLog>(object).offered.emplace_back(localName);
        return false;
    }
};

// Holds a plain attribute, a group, the logging fallback and an XmlOtherAttributes catch-all,
// described in that order. This shows which attributes reach each fallback.
class Tolerant : public XmlObject {
    COREKIT_XML_CLASS(Tolerant, XmlObject)
public:
    TXmlNonInheritableAttribute<std::int32_t> size;
    XmlAttributeGroup<Paint> paint;
    OfferLog log;
    XmlOtherAttributes others;
};

// --- classes of this test: children of any namespace ----------------------

XmlNamespace& OtherNamespace() {
    // Function-local static: built on the first call and shared by every later one.
    static XmlNamespace ns(u"o", u"urn:corekit:test:other");
    return ns;
}

// "leaf" in another namespace: another class; counts its live objects.
class OtherLeaf : public XmlObject {
    // Gives a second namespace its own class for the local name "leaf".
    COREKIT_XML_CLASS(OtherLeaf, XmlObject)
public:
    OtherLeaf() { ++live; }
    ~OtherLeaf() override { --live; }
    // Constructed minus destroyed objects, which lets a test check that a refused child was
    // destroyed.
    static inline int live = 0;
};

// Two slots take the same local name "leaf" but differ in prefix ("x" and "typed"), which is how
// ChildDescription tells them apart.
class Picker : public XmlObject {
    COREKIT_XML_CLASS(Picker, XmlObject)
public:
    XmlObjectList<XmlObject> anyLeaves;  // "leaf" of any namespace
    XmlObjPtr<Leaf> typedLeaf;           // "leaf" of any namespace, but only a Leaf fits
};

XmlNamespace& StyleNamespace() {
    static XmlNamespace ns(u"s", u"urn:corekit:test:style");
    return ns;
}

COREKIT_DESCRIBE_XML_ELEMENT(Sheet, StyleNamespace(), u"sheet") {
    // The shapes list accepts both "shape" and "plain" children of the style namespace.
    c.Children(&Sheet::shapes, StyleNamespace(), {u"shape", u"plain"});
}
COREKIT_DESCRIBE_XML_ELEMENT(Shape, StyleNamespace(), u"shape") {
    // The tests show the order for fill: an explicit value beats inline style, inline style beats
    // a class rule, and with classes set but no matching rule the "black" default applies.
    c.Attribute(&Shape::fill, u"fill").Inherited().Styled().Default(u"black");
    // No default, so an unparsable or missing rule leaves hidden false.
    c.Attribute(&Shape::hidden, u"hidden").Styled();
    c.Attribute(&Shape::classes, u"class");
    c.Attribute(&Shape::style, u"style");
}
COREKIT_DESCRIBE_XML_ELEMENT(Plain, StyleNamespace(), u"plain") {
    c.Attribute(&Plain::fill, u"fill").Styled();
}
COREKIT_DESCRIBE_XML_ELEMENT(Fragile, StyleNamespace(), u"fragile") {
    c.Attribute(&Fragile::fine, u"fine");
    // Placed in the style namespace, so a failure names it 's:bad'.
    c.Attribute(&Fragile::bad, u"bad").Namespace(StyleNamespace());
}
COREKIT_DESCRIBE_XML_GROUP(FragileGroup, StyleNamespace()) {
    c.Attribute(&FragileGroup::bad, u"bad").Namespace(StyleNamespace());
}
COREKIT_DESCRIBE_XML_ELEMENT(Wrapper, StyleNamespace(), u"wrapper") {
    c.Attribute(&Wrapper::fine, u"fine");
    // Named "fragile" with prefix "s", which is how a failure inside the group is reported as
    // 's:fragile'.
    c.Group(&Wrapper::fragile, u"fragile", u"s");
}
COREKIT_DESCRIBE_XML_ELEMENT(Tolerant, TestNamespace(), u"tolerant") {
    c.Attribute(&Tolerant::size, u"size");
    c.Group(&Tolerant::paint, u"paint");
    // Registered before OtherAttributes, so it is offered refused attributes first; the test
    // expects the fallbacks in the order "log", "#other".
    c.Fallback<LoggingFallback>(&Tolerant::log, u"log");
    c.OtherAttributes(&Tolerant::others);
}
// An empty description still registers a "leaf" factory in the other namespace.
COREKIT_DESCRIBE_XML_ELEMENT(OtherLeaf, OtherNamespace(), u"leaf") {}
COREKIT_DESCRIBE_XML_ELEMENT(Picker, TestNamespace(), u"picker") {
    // A slot of any namespace has an empty namespace URI. The child's own namespace object decides
    // which class is made.
    c.ChildOfAnyNamespace(&Picker::anyLeaves, u"leaf", u"x");
    c.ChildOfAnyNamespace(&Picker::typedLeaf, u"leaf", u"typed");
}

// Wraps the text in a ValueText record and feeds it to the member's SetFromText, as if the text
// had been read from a document.
template <class A>
void Parse(A& member, std::u16string text) {
    ValueText record{1, kValueTextReplace, text};
    member.SetFromText(record);
}

// --- attaching ------------------------------------------------------------

TEST(XmlObject, SetParentAttachesTheWholeTreeDepthFirst) {
    // Three Box children each hold a Leaf, and a Holder follows. Only the root is attached, and
    // the checks show that every level, every attribute and every group object got its owner or
    // parent.
    SmartPtr<Box> root = new Box;
    std::vector<Box*> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(new Box);
        root->children.Append(SmartPtr<XmlObject>(children.back()));
        children.back()->children.Append(SmartPtr<XmlObject>(new Leaf));
    }
    SmartPtr<Holder> holder = new Holder;
    holder->leaf = new Leaf;
    root->children.Append(SmartPtr<XmlObject>(holder.Get()));
    root->SetParent(nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);
    for (Box* child : children) {
        EXPECT_EQ(child->GetParent(), root.Get());
        EXPECT_EQ(child->children[0]->GetParent(), child);
        EXPECT_EQ(child->depth.GetOwner(), child);
        // A group's attribute is owned by the group object, not the element, while the group
        // object's parent is the element.
        EXPECT_EQ(child->paint->color.GetOwner(), &child->paint.Group());
        EXPECT_EQ(child->paint->GetParent(), child);
    }
    EXPECT_EQ(holder->leaf->GetParent(), holder.Get());
    // A group nested in another group gets the outer group object as its parent.
    EXPECT_EQ(holder->outer->paint->GetParent(), &holder->outer.Group());
}

// A null child entry makes attaching throw NullPointerException. Children before it are attached
// and those after it are not.
TEST(XmlObject, AnEmptyChildEntryStopsAttachingThere) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Box> root = new Box;
    Box* first = new Box;
    Box* last = new Box;
    root->children.Append(SmartPtr<XmlObject>(first));
    root->children.Append(SmartPtr<XmlObject>());
    root->children.Append(SmartPtr<XmlObject>(last));
    EXPECT_THROW(root->SetParent(nullptr), System::NullPointerException);
    EXPECT_EQ(first->GetParent(), root.Get());
    EXPECT_EQ(last->GetParent(), nullptr);
}

// Run first without a source position and then with one. The position prefix has the form "file
// (line,column):".
TEST(XmlObject, AFailingMemberIsReportedByItsQualifiedName) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Fragile> object = new Fragile;
    try {
        object->SetParent(nullptr);
        FAIL();
    } catch (const ECoreException& e) {
        EXPECT_EQ(Utf8(e.GetMessageText()), "Failed to initialize XML object attribute 's:bad'.");
    }
    object->position = SourcePosition(System::String(u"doc.xml"), 3, 7);
    try {
        object->SetParent(nullptr);
        FAIL();
    } catch (const ECoreException& e) {
        EXPECT_EQ(Utf8(e.GetMessageText()),
                  "doc.xml (3,7):Failed to initialize XML object attribute 's:bad'.");
    }
}

TEST(XmlObject, AFailureInsideAnAttributeGroupIsReportedByTheGroupsName) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Wrapper> object = new Wrapper;
    // The group object's own attaching fails on its member; the element
    // reports the group member that failed.
    const struct {
        SourcePosition position;
        const char* message;
    } cases[] = {
        {SourcePosition(), "Failed to initialize XML object attribute 's:fragile'."},
        {SourcePosition(System::String(u"doc.xml"), 4, 2),
         "doc.xml (4,2):Failed to initialize XML object attribute 's:fragile'."},
    };
    // The same object is attached again for the second case after the first one threw.
    for (const auto& c : cases) {
        object->position = c.position;
        try {
            object->SetParent(nullptr);
            FAIL() << c.message;
        } catch (const ECoreException& e) {
            EXPECT_EQ(Utf8(e.GetMessageText()), c.message);
        }
        // The members before the group were attached.
        EXPECT_EQ(object->fine.GetOwner(), object.Get());
        EXPECT_EQ(object->fragile->GetParent(), object.Get());
    }
}

// --- lookups --------------------------------------------------------------

TEST(XmlObject, AttributeLookupsSearchGroupsAfterTheClass) {
    // Lookups by name and by id reach attributes of groups, including an attribute inside a nested
    // group, and return null for a key no attribute has.
    SmartPtr<Holder> holder = new Holder;
    holder->SetParent(nullptr);
    XmlAttribute* color = FindAttributeByName(holder.Get(), u"color");
    EXPECT_EQ(color, &holder->outer->paint->color);
    EXPECT_EQ(FindAttributeById(holder.Get(), kWeightId), &holder->outer->paint->weight);
    EXPECT_EQ(FindAttributeByName(holder.Get(), u"label"), &holder->outer->label);
    EXPECT_EQ(FindAttributeByName(holder.Get(), u"nothing"), nullptr);
    EXPECT_EQ(FindAttributeById(holder.Get(), 77), nullptr);
    // The class's own member wins over a group's of the same name.
    SmartPtr<Box> box = new Box;
    EXPECT_EQ(FindAttributeByName(box.Get(), u"size"), &box->size);
    EXPECT_EQ(FindAttributeByName(box.Get(), u"color"), &box->paint->color);
}

// The walk goes up from an attribute through group objects to the element that holds them. An
// attribute with no owner has no context element.
TEST(XmlObject, TheContextElementSkipsPassThroughGroups) {
    SmartPtr<Holder> holder = new Holder;
    holder->SetParent(nullptr);
    EXPECT_EQ(GetContextElement(holder->outer->paint->color), holder.Get());
    TXmlAttribute<std::int32_t> loose;
    EXPECT_EQ(GetContextElement(loose), nullptr);
}

// CopyAttributes copies set values and clears the ones the source leaves unset. Neither text nor
// children are copied.
TEST(XmlObject, CopyAttributesCopiesExplicitValuesOnly) {
    SmartPtr<Box> source = new Box;
    SmartPtr<Box> target = new Box;
    source->SetParent(nullptr);
    target->SetParent(nullptr);
    source->depth.SetValue(4);
    source->paint->color.SetValue(u"blue");
    source->text = u"text stays";
    source->children.Append(SmartPtr<XmlObject>(new Leaf));
    target->ratio.SetValue(2.0);  // unset in the source: becomes unset
    target->CopyAttributes(*source);
    EXPECT_EQ(target->depth.GetValue(), 4);
    EXPECT_FALSE(target->ratio.IsSet());
    EXPECT_EQ(target->paint->color.GetValue(), u"blue");
    EXPECT_TRUE(target->text.empty());
    EXPECT_TRUE(target->children.empty());
}

// --- styles ---------------------------------------------------------------

struct Styled {
    // A Sheet with one Shape and one Plain, attached on construction so both can reach the sheet's
    // rules. The sheet's list holds the raw shape and plain through SmartPtr.
    SmartPtr<Sheet> sheet = new Sheet;
    Shape* shape = new Shape;
    Plain* plain = new Plain;
    Styled() {
        sheet->shapes.Append(SmartPtr<XmlObject>(shape));
        sheet->shapes.Append(SmartPtr<XmlObject>(plain));
        sheet->SetParent(nullptr);
    }
};

// With classes "a b", only "b" has a fill rule, so blue wins, and the element rule "shape./fill"
// is not used. Inline style then beats the class rule, and an explicit value beats both.
TEST(XmlObject, ClassRulesApplyInClassOrderAndInlineStylesOverride) {
    Styled s;
    s.sheet->rules.rules[u"shape.b/fill"] = u"blue";
    s.sheet->rules.rules[u"shape./fill"] = u"grey";
    Parse(s.shape->classes, u"a b");
    EXPECT_EQ(s.shape->fill.GetValue(), u"blue");
    Parse(s.shape->style, u"fill:green");
    EXPECT_EQ(s.shape->fill.GetValue(), u"green");
    s.shape->fill.SetValue(u"red");
    EXPECT_EQ(s.shape->fill.GetValue(), u"red");
}

TEST(XmlObject, WithClassesTheElementRuleIsNotAsked) {
    Styled s;
    s.sheet->rules.rules[u"shape./fill"] = u"grey";
    Parse(s.shape->classes, u"a");
    EXPECT_EQ(s.shape->fill.GetValue(), u"black");  // the default
    // No lookup with an empty class may have happened while classes were set.
    for (const auto& key : s.sheet->rules.asked)
        EXPECT_NE(key, u"shape./fill");
    // An element without a "class" member asks the element rule once.
    s.sheet->rules.rules[u"plain./fill"] = u"grey";
    EXPECT_EQ(s.plain->fill.GetValue(), u"grey");
}

TEST(XmlObject, AnUnsetClassMemberWithoutDefaultAsksTheElementRuleOnce) {
    Styled s;
    s.sheet->rules.rules[u"shape./fill"] = u"grey";
    s.sheet->rules.rules[u"shape./hidden"] = u"true";
    ASSERT_FALSE(s.shape->classes.IsSet());
    EXPECT_EQ(s.shape->fill.GetValue(), u"grey");
    // Exactly one lookup is made: the element rule, asked once for fill.
    EXPECT_EQ(s.sheet->rules.asked, (std::vector<std::u16string>{u"shape./fill"}));
    EXPECT_TRUE(s.shape->hidden.GetValue());
    // Once set, only the classes' rules count.
    Parse(s.shape->classes, u"a");
    s.sheet->rules.asked.clear();
    // With class "a" and no "shape.a/fill" rule the default applies, and the element rule is not
    // asked.
    EXPECT_EQ(s.shape->fill.GetValue(), u"black");
    EXPECT_EQ(s.sheet->rules.asked, (std::vector<std::u16string>{u"shape.a/fill"}));
    // Unset again: the element rule is back.
    s.shape->classes.Reset();
    EXPECT_EQ(s.shape->fill.GetValue(), u"grey");
}

// A rule text that hidden cannot parse ("maybe") is ignored and the value falls back to false. A
// later parsable rule is read on the next GetValue, and the attribute still counts as unset.
TEST(XmlObject, AStyleTextThatDoesNotParseFallsBack) {
    Styled s;
    s.sheet->rules.rules[u"shape.a/hidden"] = u"maybe";
    Parse(s.shape->classes, u"a");
    EXPECT_FALSE(s.shape->hidden.GetValue());
    s.sheet->rules.rules[u"shape.a/hidden"] = u"true";
    EXPECT_TRUE(s.shape->hidden.GetValue());
    EXPECT_FALSE(s.shape->hidden.IsSet());
}

// A Shape attached without a parent has no document and so no resolver, and fill uses its default.
TEST(XmlObject, WithoutDocumentThereIsNoStyle) {
    SmartPtr<Shape> shape = new Shape;
    shape->SetParent(nullptr);
    EXPECT_EQ(shape->GetDocument(), nullptr);
    EXPECT_EQ(shape->GetStyleResolver(), nullptr);
    EXPECT_EQ(shape->fill.GetValue(), u"black");
}

// --- factories, child creation, binders -----------------------------------

const XmlElementAttributeTypeInfo& ChildDescription(const XmlObject& object,
                                                    std::u16string_view name) {
    // Returns the child-element description whose prefixed name matches, such as "t:box" or
    // "x:leaf". When none matches it throws std::runtime_error, which fails the calling test.
    for (const auto& d : *object.GetTypeInfo().GetDescriptions(KindChildElement))
        if (d->GetName() == name)
            return static_cast<const XmlElementAttributeTypeInfo&>(*d);
    throw std::runtime_error("no such description");
}

TEST(XmlObject, NamespacesMakeObjectsByLocalName) {
    XmlObject* made = TestNamespace().CreateObject(nullptr, u"box");
    ASSERT_NE(made, nullptr);
    SmartPtr<XmlObject> held(made);
    EXPECT_NE(dynamic_cast<Box*>(made), nullptr);
    // After wrapping in a single SmartPtr the count is 1, so the namespace holds no reference of
    // its own.
    EXPECT_EQ(made->GetRefCount(), 1);
    EXPECT_EQ(TestNamespace().CreateObject(nullptr, u"nothing"), nullptr);
    // Abstract classes have no factory.
    EXPECT_FALSE(TestNamespace().HasFactory(u""));
}

// A wrong local name and a wrong namespace URI both give null. The matching call creates the Box,
// appends it to root->children and binds the attributes: "0x10" reads as 16, the group's color is
// set through the element, and the unknown attribute does not stop creation.
TEST(XmlObject, CreateChildMatchesNamesBindsAndSetsAttributes) {
    SmartPtr<Box> root = new Box;
    auto attributes = CreateSaxAttributes();
    attributes->addAttribute(u"", u"depth", u"depth", u"CDATA", u"0x10");
    attributes->addAttribute(u"", u"color", u"color", u"CDATA", u"teal");  // in the group
    attributes->addAttribute(u"", u"unknown", u"unknown", u"CDATA", u"x");
    platform::com::ComPtr<platform::xml::ISAXAttributes> list;
    ASSERT_TRUE(platform::com::Succeeded(attributes.As(list)));
    const auto& boxSlot = ChildDescription(*root, u"t:box");
    EXPECT_EQ(boxSlot.CreateChild(root.Get(), root.Get(), kTestUri, u"leaf", u"leaf", list.Get(),
                                  nullptr, {}),
              nullptr);
    EXPECT_EQ(boxSlot.CreateChild(root.Get(), root.Get(), u"urn:elsewhere", u"box", u"box",
                                  list.Get(), nullptr, {}),
              nullptr);
    XmlObject* child = boxSlot.CreateChild(root.Get(), root.Get(), kTestUri, u"box", u"t:box",
                                           list.Get(), nullptr, {});
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0].Get(), child);
    auto* box = static_cast<Box*>(child);
    root->SetParent(nullptr);
    EXPECT_EQ(box->depth.GetValue(), 16);
    EXPECT_EQ(box->paint->color.GetValue(), u"teal");
}

// Binding a Box into the Leaf slot throws with both class names and leaves the slot empty.
TEST(XmlObject, BindingAChildOfTheWrongClassNamesBothClasses) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Holder> holder = new Holder;
    const auto& slot = ChildDescription(*holder, u"t:leaf");
    SmartPtr<Box> box = new Box;
    try {
        slot.GetBinder()->Bind(slot.MemberOf<XmlBaseAttribute>(holder.Get()), box.Get());
        FAIL();
    } catch (const ECoreException& e) {
        EXPECT_EQ(Utf8(e.GetMessageText()),
                  "Can't bind an element of class 't:box' to a member holding 't:leaf'.");
    }
    EXPECT_FALSE(holder->leaf);
    // A single-child slot lets the previous child go.
    Leaf* first = new Leaf;
    slot.GetBinder()->Bind(slot.MemberOf<XmlBaseAttribute>(holder.Get()), first);
    // keep holds a second reference, so first survives being replaced. Its count falling back to 1
    // shows the slot released its reference.
    SmartPtr<Leaf> keep(first);
    slot.GetBinder()->Bind(slot.MemberOf<XmlBaseAttribute>(holder.Get()), new Leaf);
    EXPECT_EQ(first->GetRefCount(), 1);
    XmlObjectList<XmlObject> collected;
    // Collect gathers the slot's current child, the replacement, into the list.
    slot.GetBinder()->Collect(slot.MemberOf<XmlBaseAttribute>(holder.Get()), collected);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0].Get(), holder->leaf.Get());
}

// A null child is ignored by both a single slot and a list slot. The list stays empty, so a later
// attach finds no null entry to throw on.
TEST(XmlObject, BindingNoChildChangesNothing) {
    SmartPtr<Holder> holder = new Holder;
    const auto& single = ChildDescription(*holder, u"t:leaf");
    Leaf* leaf = new Leaf;
    single.GetBinder()->Bind(single.MemberOf<XmlBaseAttribute>(holder.Get()), leaf);
    single.GetBinder()->Bind(single.MemberOf<XmlBaseAttribute>(holder.Get()), nullptr);
    EXPECT_EQ(holder->leaf.Get(), leaf);
    SmartPtr<Box> box = new Box;
    const auto& list = ChildDescription(*box, u"t:box");
    list.GetBinder()->Bind(list.MemberOf<XmlBaseAttribute>(box.Get()), nullptr);
    EXPECT_TRUE(box->children.empty());
    EXPECT_NO_THROW(box->SetParent(nullptr));
}

TEST(XmlObject, ASlotOfAnyNamespaceHasTheChildMadeByItsOwnNamespace) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Picker> picker = new Picker;
    const auto& slot = ChildDescription(*picker, u"x:leaf");
    EXPECT_TRUE(slot.GetNamespaceUri().empty());
    EXPECT_FALSE(slot.IsWildcard());
    const struct {
        const char16_t* uri;
        const char16_t* localName;
        bool made;
    } cases[] = {
        {kTestUri, u"leaf", true},                     // Leaf, by the test namespace
        {u"urn:corekit:test:other", u"leaf", true},    // OtherLeaf, by the other one
        {u"urn:corekit:test:style", u"leaf", false},   // no "leaf" factory there
        {u"urn:corekit:test:nobody", u"leaf", false},  // no namespace object
        {kTestUri, u"box", false},                     // another local name
    };
    std::vector<XmlObject*> made;
    // The slot asks the namespace object for the URI to make a "leaf". A URI with no namespace
    // object or no "leaf" factory yields null, and only the unknown URI produces a listener
    // message.
    for (const auto& c : cases) {
        XmlObject* child = slot.CreateChild(picker.Get(), picker.Get(), c.uri, c.localName,
                                            c.localName, nullptr, nullptr, {});
        EXPECT_EQ(child != nullptr, c.made) << Utf8(c.uri);
        if (child)
            made.push_back(child);
    }
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(dynamic_cast<Leaf*>(made[0]), nullptr);
    EXPECT_NE(dynamic_cast<OtherLeaf*>(made[1]), nullptr);
    EXPECT_EQ(made[1]->GetElementTypeInfo()->GetName(), u"o:leaf");
    ASSERT_EQ(picker->anyLeaves.size(), 2u);
    EXPECT_EQ(picker->anyLeaves[0].Get(), made[0]);
    EXPECT_EQ(picker->anyLeaves[1].Get(), made[1]);
    ASSERT_EQ(listener->messages.size(), 1u);
    EXPECT_EQ(listener->messages[0].kind, 2);
    EXPECT_TRUE(listener->messages[0].text.starts_with(
        u"Unknown namespace URI: 'urn:corekit:test:nobody'; no module is registered for it"))
        << Utf8(listener->messages[0].text);
}

// The typed slot makes an OtherLeaf and then refuses it. The exception names both classes, and
// live returning to its earlier value shows the refused object was destroyed.
TEST(XmlObject, AChildRefusedByItsSlotIsNamedAndDestroyed) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Picker> picker = new Picker;
    const auto& slot = ChildDescription(*picker, u"typed:leaf");
    const int before = OtherLeaf::live;
    try {
        slot.CreateChild(picker.Get(), picker.Get(), u"urn:corekit:test:other", u"leaf", u"o:leaf",
                         nullptr, nullptr, {});
        FAIL() << "an OtherLeaf was bound to a Leaf slot";
    } catch (const ECoreException& e) {
        EXPECT_EQ(Utf8(e.GetMessageText()),
                  "Can't bind an element of class 'o:leaf' to a member holding 't:leaf'.");
    }
    EXPECT_EQ(OtherLeaf::live, before);
    EXPECT_FALSE(picker->typedLeaf);
    // The fitting class is bound.
    XmlObject* leaf = slot.CreateChild(picker.Get(), picker.Get(), kTestUri, u"leaf", u"t:leaf",
                                       nullptr, nullptr, {});
    EXPECT_EQ(picker->typedLeaf.Get(), leaf);
    // The slot holds the only reference to the bound child.
    EXPECT_EQ(leaf->GetRefCount(), 1);
}

// The class's and the group's descriptions take size, color and weight first. Only the three
// leftovers reach the fallbacks, in document order.
TEST(XmlObject, FallbacksAreOfferedOnlyWhatDescriptionsAndGroupsRefused) {
    SmartPtr<Tolerant> object = new Tolerant;
    const auto& fallbacks = *object->GetTypeInfo().GetDescriptions(KindAttributeFallback);
    ASSERT_EQ(fallbacks.size(), 2u);
    EXPECT_EQ(fallbacks[0]->GetName(), u"log");
    EXPECT_EQ(fallbacks[1]->GetName(), u"#other");
    auto attributes = CreateSaxAttributes();
    attributes->addAttribute(u"", u"size", u"size", u"CDATA", u"3");           // the class's
    attributes->addAttribute(u"", u"extra", u"extra", u"CDATA", u"one");       // nobody's
    attributes->addAttribute(u"", u"color", u"color", u"CDATA", u"teal");      // the group's
    attributes->addAttribute(u"urn:x", u"mark", u"x:mark", u"CDATA", u"two");  // nobody's
    attributes->addAttribute(u"", u"weight", u"weight", u"CDATA", u"5");       // the group's
    attributes->addAttribute(u"", u"extra2", u"extra2", u"CDATA", u"");        // nobody's
    platform::com::ComPtr<platform::xml::ISAXAttributes> list;
    ASSERT_TRUE(platform::com::Succeeded(attributes.As(list)));
    ASSERT_TRUE(BindAttributes(*object->GetElementTypeInfo(), object.Get(), object.Get(), kTestUri,
                               u"tolerant", u"t:tolerant", list.Get(), nullptr, {}));
    object->SetParent(nullptr);
    EXPECT_EQ(object->size.GetValue(), 3);
    EXPECT_EQ(object->paint->color.GetValue(), u"teal");
    EXPECT_EQ(object->paint->weight.GetValue(), 5);
    // The first fallback was offered only the refused attributes, in order,
    // and declined them; the second kept them.
    EXPECT_EQ(object->log.offered, (std::vector<std::u16string>{u"extra", u"mark", u"extra2"}));
    const auto& kept = object->others.GetEntries();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].namespaceUri, kTestUri);  // unprefixed: the element's namespace
    EXPECT_EQ(kept[0].localName, u"extra");
    EXPECT_EQ(kept[0].value, u"one");
    EXPECT_EQ(kept[1].namespaceUri, u"urn:x");
    EXPECT_EQ(kept[1].qualifiedName, u"x:mark");
    EXPECT_EQ(kept[1].value, u"two");
    // An empty value is still kept as an entry, so Find returns a pointer to an empty string. size
    // was taken by its description and has no entry.
    ASSERT_NE(object->others.Find(kTestUri, u"extra2"), nullptr);
    EXPECT_EQ(*object->others.Find(kTestUri, u"extra2"), u"");
    EXPECT_EQ(object->others.Find(kTestUri, u"size"), nullptr);
}

TEST(XmlObject, TheTextMemberCollectsPieces) {
    SmartPtr<Box> box = new Box;
    // Uses the first text description of Box, so Box must have at least one.
    const auto& text = static_cast<const XmlTextAttributeTypeInfo&>(
        *(*box->GetTypeInfo().GetDescriptions(KindText))[0]);
    // Pieces are appended in call order, whether the second argument is null or the box.
    text.AppendText(box.Get(), nullptr, u"Hello, ");
    text.AppendText(box.Get(), box.Get(), u"world");
    EXPECT_EQ(box->text.GetText(), u"Hello, world");
}

// --- capturing unknown elements -------------------------------------------

TEST(XmlObject, TheWildcardCapturesAnElementWithEverythingInside) {
    SmartPtr<Box> root = new Box;
    // The "any:" slot refuses "text()" but captures any element, even one with a factory, as an
    // XmlAnyElement. Later SAX events are forwarded into its captured DOM document.
    const auto& wildcard = ChildDescription(*root, u"any:");
    EXPECT_TRUE(wildcard.IsWildcard());
    EXPECT_EQ(
        wildcard.CreateChild(root.Get(), nullptr, kTestUri, u"text()", u"", nullptr, nullptr, {}),
        nullptr);
    auto attributes = CreateSaxAttributes();
    attributes->addAttribute(u"", u"kind", u"kind", u"CDATA", u"odd & \"quoted\"");
    platform::com::ComPtr<platform::xml::ISAXAttributes> list;
    ASSERT_TRUE(platform::com::Succeeded(attributes.As(list)));
    // Even a name the test namespace has a factory for becomes an any element.
    XmlObject* made = wildcard.CreateChild(root.Get(), root.Get(), kTestUri, u"box", u"t:box",
                                           list.Get(), nullptr, {});
    auto* any = dynamic_cast<XmlAnyElement*>(made);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(root->children.size(), 1u);
    // Depth is 1 right after creation because the captured element itself is open.
    EXPECT_EQ(any->GetDepth(), 1);
    any->StartElement(kTestUri, u"inner", u"t:inner", nullptr);
    any->Characters(u"a < b");
    any->EndElement(kTestUri, u"inner", u"t:inner");
    any->StartElement(kTestUri, u"inner", u"t:inner", nullptr);
    any->StartElement(u"", u"deep", u"deep", nullptr);
    any->EndElement(u"", u"deep", u"deep");
    any->EndElement(kTestUri, u"inner", u"t:inner");
    // Ending the captured element itself brings the depth back to 0.
    any->EndElement(kTestUri, u"box", u"t:box");
    EXPECT_EQ(any->GetDepth(), 0);
    ASSERT_NE(any->GetCapturedDocument(), nullptr);
    platform::com::ComPtr<platform::xml::IXMLDOMNodeList> nodes;
    // XPath selection is switched on before selectNodes is used.
    any->GetCapturedDocument()->setProperty(u"SelectionLanguage", std::u16string(u"XPath"));
    ASSERT_TRUE(platform::com::Succeeded(any->GetCapturedDocument()->selectNodes(u"//*", nodes)));
    std::int32_t count = 0;
    nodes->getLength(&count);
    EXPECT_EQ(count, 4);  // box, two inner, deep
    std::u16string xml;
    any->GetCapturedDocument()->getXml(&xml);
    // Text and attribute values come out escaped in the serialized XML.
    EXPECT_NE(xml.find(u"a &lt; b"), std::u16string::npos) << Utf8(xml);
    EXPECT_NE(xml.find(u"kind=\"odd &amp; &quot;quoted&quot;\""), std::u16string::npos)
        << Utf8(xml);
}

// Characters on an XmlAnyElement that was never started through a wildcard throws ComError with
// E_POINTER.
TEST(XmlObject, ForwardingBeforeTheCaptureStartsIsAnInvalidPointer) {
    SmartPtr<XmlAnyElement> any = new XmlAnyElement;
    try {
        any->Characters(u"x");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.Error(), platform::com::E_POINTER);
    }
}

}  // namespace
