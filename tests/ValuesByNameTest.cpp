// Children and values by name (XmlObject::Children, Value, SetValue, ...)
// on a drawing loaded into the SVG module (libdrawing.so, loaded with
// dlopen on first use of its namespace): this program includes none of the
// module's headers and reads and changes everything through type
// information. A small vocabulary of the framework's typed members shows
// the typed reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RecordingListener.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/ObjectTypeInfo.h"
#include "xml/model/StyleResolver.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"

namespace {

using Text = std::optional<std::u16string>;

constexpr const char16_t* kSvgUri = u"http://www.w3.org/2000/svg";
constexpr const char16_t* kEditorUri = u"urn:editor";

// Written as a save writes it (attribute order, quotes), so that the
// unchanged document saves as it is.
constexpr const char16_t* kDrawing =
    u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:ed=\"urn:editor\" "
    u"xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"50\">"
    u"<style>rect { stroke: red } .warn { fill: orange }</style>"
    u"<title>Shapes</title>"
    u"<g fill=\"purple\" stroke-width=\"0.5mm\" ed:layer=\"one\">"
    u"<rect width=\"10\" height=\"5\" id=\"a\" class=\"warn\"/>"
    u"<rect id=\"b\" style=\"fill: green\" x=\"\" width=\"abc\" ed:note=\"\"/>"
    u"<circle r=\"3\" id=\"c\" fill=\"inherit\"/>"
    u"<use x=\"1\" xlink:href=\"#a\"/>"
    u"<text id=\"t\" font-size=\"12pt\" xml:space=\"preserve\">Hi</text>"
    u"</g><!-- end --></svg>";

SmartPtr<XmlObject> LoadDrawing(const char16_t* text) {
    XmlNamespace* svg = LookupNamespace(System::String(kSvgUri));
    if (!svg)
        return nullptr;
    SmartPtr<XmlObject> root(svg->CreateObject(nullptr, u"svg"));
    root->LoadFromString(text, nullptr, 0);
    return root;
}

std::u16string Saved(XmlObject& root) {
    System::String text;
    root.SaveToString(text, 0);
    return std::u16string(text.View());
}

// The element below `root` whose "id" is `id`, depth first.
XmlObject* ById(XmlObject& root, std::u16string_view id) {
    for (XmlObject& child : root.Children()) {
        if (child.Value(u"id") == Text(id))
            return &child;
        if (XmlObject* found = ById(child, id))
            return found;
    }
    return nullptr;
}

class ValuesByNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = LoadDrawing(kDrawing);
        ASSERT_TRUE(root_) << "the drawing module registered no SVG namespace";
    }

    XmlObject& Element(std::u16string_view id) {
        XmlObject* found = ById(*root_, id);
        if (!found)
            throw std::runtime_error("no element " + Utf8(std::u16string(id)));
        return *found;
    }

    // Warnings of the load (refused values) and the errors SetValue raises
    // stay here.
    ScopedListener listener_{new RecordingListener};
    SmartPtr<XmlObject> root_;
};

TEST_F(ValuesByNameTest, ChildrenAreTheElementsInDocumentOrder) {
    std::vector<std::u16string> top;
    for (XmlObject& child : root_->Children())
        top.push_back(std::u16string(child.LocalName()) + u" " + child.ClassName());
    EXPECT_EQ(top, (std::vector<std::u16string>{u"style svg:style", u"title any:", u"g svg:g"}));

    const XmlChildList nodes = root_->ChildNodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[3].NodeKind(), XmlNodeKind::kComment);
    EXPECT_EQ(nodes[1].NodeKind(), XmlNodeKind::kCapturedElement);
    EXPECT_EQ(nodes[1].NamespaceUri(), kSvgUri);

    XmlObject& group = root_->Children()[2];
    std::vector<std::u16string> inGroup;
    for (XmlObject& child : group.Children())
        inGroup.push_back(std::u16string(child.LocalName()));
    EXPECT_EQ(inGroup, (std::vector<std::u16string>{u"rect", u"rect", u"circle", u"use", u"text"}));
    EXPECT_EQ(group.Children()[3].NodeKind(), XmlNodeKind::kCapturedElement);

    const XmlChildList runs = Element(u"t").ChildNodes();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].NodeKind(), XmlNodeKind::kText);
    EXPECT_TRUE(Element(u"t").Children().empty());
}

struct ReadCase {
    const char16_t* element;  // an id, or "svg" for the root, "use" for the captured element
    const char16_t* name;
    Text value;      // Value: what the element reads
    Text explicit_;  // ExplicitValue: what a save writes
};

TEST_F(ValuesByNameTest, ValuesReadAsTheClassesResolveThem) {
    const ReadCase cases[] = {
        // plain values, as written
        {u"svg", u"width", u"100", u"100"},
        {u"a", u"width", u"10", u"10"},
        // from the enclosing element
        {u"a", u"stroke-width", u"0.5mm", std::nullopt},
        // a class rule; with a class set, the element-name rule is not asked,
        // so stroke comes from the default
        {u"a", u"fill", u"orange", std::nullopt},
        {u"a", u"stroke", u"none", std::nullopt},
        // the element-name rule, and the inline style over inheritance
        {u"b", u"stroke", u"red", std::nullopt},
        {u"b", u"fill", u"green", std::nullopt},
        // "inherit" reads the enclosing element's value
        {u"c", u"fill", u"purple", u"inherit"},
        // defaults
        {u"c", u"opacity", u"1", std::nullopt},
        {u"c", u"font-size", u"16", std::nullopt},
        {u"t", u"font-size", u"12pt", u"12pt"},
        // kept as written, by prefix, by namespace URI, the xml prefix
        {u"g", u"ed:layer", u"one", u"one"},
        {u"g", u"{urn:editor}layer", u"one", u"one"},
        {u"t", u"xml:space", u"preserve", u"preserve"},
        {u"use", u"xlink:href", u"#a", u"#a"},
        {u"use", u"x", u"1", u"1"},
        // empty is not absent
        {u"b", u"ed:note", u"", u""},
        // refused on load: the member reads nothing, the save writes the text
        {u"b", u"width", std::nullopt, u"abc"},
        {u"b", u"x", std::nullopt, u""},
        // absent
        {u"a", u"rx", std::nullopt, std::nullopt},
        {u"a", u"no-such", std::nullopt, std::nullopt},
        {u"a", u"zz:width", std::nullopt, std::nullopt},  // a prefix nothing binds
        {u"a", u"ed:layer", std::nullopt, std::nullopt},  // not inherited: kept
        {u"use", u"href", std::nullopt, std::nullopt},    // not the xlink one
    };
    XmlObject& group = root_->Children()[2];
    for (const ReadCase& c : cases) {
        const std::u16string_view which = c.element;
        XmlObject& element = which == u"svg"   ? *root_
                             : which == u"g"   ? group
                             : which == u"use" ? group.Children()[3]
                                               : Element(which);
        SCOPED_TRACE(Utf8(std::u16string(which) + u" " + c.name));
        EXPECT_EQ(element.Value(c.name), c.value);
        EXPECT_EQ(element.ExplicitValue(c.name), c.explicit_);
    }
}

TEST_F(ValuesByNameTest, ValueTypesAndNames) {
    XmlObject& rect = Element(u"a");
    EXPECT_EQ(rect.ValueType(u"id"), XmlValueType::kText);
    EXPECT_EQ(rect.ValueType(u"width"), XmlValueType::kOther);  // the module's length
    EXPECT_EQ(rect.ValueType(u"ed:whatever"), XmlValueType::kKept);
    EXPECT_EQ(root_->Children()[2].Children()[3].ValueType(u"x"), XmlValueType::kKept);

    // The member and its description, through type information only.
    const XmlAttribute* fill = rect.ValueMember(u"fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->GetAttributeInfo().IsInherited());
    EXPECT_TRUE(fill->GetAttributeInfo().IsStyled());
    EXPECT_EQ(rect.ValueMember(u"ed:layer"), nullptr);
    EXPECT_EQ(rect.ValueMember(u"stroke")->GetTypeInfo().GetTypeNumber(),
              fill->GetTypeInfo().GetTypeNumber());

    auto qualified = [](const std::vector<XmlValueName>& names) {
        std::vector<std::u16string> written;
        for (const XmlValueName& name : names)
            written.push_back(name.qualifiedName + (name.kept ? u" (kept)" : u""));
        return written;
    };
    EXPECT_EQ(qualified(Element(u"b").ValueNames()),
              (std::vector<std::u16string>{u"id", u"style", u"x (kept)", u"width (kept)",
                                           u"ed:note (kept)"}));
    EXPECT_EQ(qualified(root_->Children()[2].Children()[3].ValueNames()),
              (std::vector<std::u16string>{u"x (kept)", u"xlink:href (kept)"}));
    const std::vector<XmlValueName> kept = root_->Children()[2].ValueNames();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().namespaceUri, kEditorUri);
    EXPECT_EQ(root_->Children()[2].Value(kept.back()), u"one");

    const std::vector<XmlValueName> members = rect.MemberNames();
    ASSERT_GE(members.size(), 6u);
    EXPECT_EQ(members[0].localName, u"x");
    EXPECT_EQ(qualified({members.back()}), std::vector<std::u16string>{u"opacity"});
}

struct SetCase {
    const char16_t* element;
    const char16_t* name;
    const char16_t* text;
    bool taken;
    Text after;  // Value afterwards
};

TEST_F(ValuesByNameTest, SetValuesAndSaveWritesTheChangesAlone) {
    ASSERT_EQ(Saved(*root_), kDrawing);

    const SetCase cases[] = {
        {u"a", u"width", u"10mm", true, u"10mm"},
        {u"a", u"height", u"tall", false, u"5"},  // refused: unchanged
        {u"a", u"fill", u"blue", true, u"blue"},  // the own value wins over the rule
        {u"c", u"opacity", u"50%", true, u"50%"},
        {u"c", u"opacity", u"half", false, u"50%"},
        {u"b", u"width", u"20", true, u"20"},  // the kept "abc" is no longer written
        // no member: kept, by prefix, by URI, without namespace
        {u"a", u"ed:state", u"done", true, u"done"},
        {u"a", u"{urn:other}k", u"v", true, u"v"},
        {u"a", u"data-x", u"1", true, u"1"},
        {u"g", u"ed:layer", u"two", true, u"two"},
        {u"a", u"zz:w", u"1", false, std::nullopt},  // undeclared prefix
        // not XML names: a save would write them and the text not load
        {u"a", u"{http://www.w3.org/XML/1998/namespace}", u"1", false, std::nullopt},
        {u"a", u"da\u0001ta", u"1", false, std::nullopt},
        {u"a", u"1st", u"1", false, std::nullopt},
        {u"a", u"{urn:other}a b", u"1", false, std::nullopt},
        {u"a", u"id", u"", true, u""},
    };
    XmlObject& group = root_->Children()[2];
    for (const SetCase& c : cases) {
        const std::u16string_view which = c.element;
        XmlObject& element = which == u"g" ? group : Element(which);
        SCOPED_TRACE(Utf8(std::u16string(which) + u" " + c.name + u"=" + c.text));
        if (c.taken) {
            EXPECT_NO_THROW(element.SetValue(c.name, c.text));
        } else {
            EXPECT_THROW(element.SetValue(c.name, c.text), ECoreException);
        }
        EXPECT_EQ(element.Value(c.name), c.after);
    }
    // The id changed: the element is found by position from here on.
    XmlObject& circle = group.Children()[2];
    EXPECT_TRUE(circle.RemoveValue(u"r"));
    EXPECT_FALSE(circle.RemoveValue(u"r"));
    EXPECT_EQ(circle.Value(u"r"), std::nullopt);
    EXPECT_TRUE(group.Children()[1].RemoveValue(u"x"));  // the kept, refused text
    EXPECT_THROW(group.Children()[3].SetValue(u"x", u"2"), ECoreException);  // captured

    EXPECT_EQ(Saved(*root_),
              u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:ed=\"urn:editor\" "
              u"xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"50\">"
              u"<style>rect { stroke: red } .warn { fill: orange }</style>"
              u"<title>Shapes</title>"
              u"<g fill=\"purple\" stroke-width=\"0.5mm\" ed:layer=\"two\">"
              u"<rect width=\"10mm\" height=\"5\" id=\"\" class=\"warn\" fill=\"blue\" "
              u"ed:state=\"done\" xmlns:ns=\"urn:other\" ns:k=\"v\" data-x=\"1\"/>"
              u"<rect width=\"20\" id=\"b\" style=\"fill: green\" ed:note=\"\"/>"
              u"<circle id=\"c\" fill=\"inherit\" opacity=\"50%\"/>"
              u"<use x=\"1\" xlink:href=\"#a\"/>"
              u"<text id=\"t\" font-size=\"12pt\" xml:space=\"preserve\">Hi</text>"
              u"</g><!-- end --></svg>");
}

// An attribute written without prefix is in no namespace, so `data` and
// `s:data`, with `s` bound to the element's namespace, are two attributes:
// both are kept, read by their own names, and saved.
TEST(ValuesByNameKeptTest, AnAttributeWithAndWithoutThePrefixOfItsElementsNamespaceAreTwo) {
    const struct {
        const char16_t* attributes;
        const char16_t* removed;  // then removed by name
        const char16_t* left;
    } cases[] = {
        {u"data=\"1\" s:data=\"2\"", u"data", u"s:data=\"2\""},
        {u"s:data=\"2\" data=\"1\"", u"s:data", u"data=\"1\""},
        {u"data=\"1\" t:data=\"3\" s:data=\"2\"", u"{http://www.w3.org/2000/svg}data",
         u"data=\"1\" t:data=\"3\""},
    };
    for (const auto& c : cases) {
        const auto document = [](const std::u16string& attributes) {
            return u"<svg xmlns=\"http://www.w3.org/2000/svg\" "
                   u"xmlns:s=\"http://www.w3.org/2000/svg\" xmlns:t=\"urn:t\"><g " +
                   attributes + u"/></svg>";
        };
        SCOPED_TRACE(Utf8(c.attributes));
        const std::u16string text = document(c.attributes);
        SmartPtr<XmlObject> root = LoadDrawing(text.c_str());
        ASSERT_TRUE(root);
        EXPECT_EQ(Saved(*root), text);
        XmlObject& group = root->Children()[0];
        EXPECT_EQ(group.Value(u"data"), Text(u"1"));
        EXPECT_EQ(group.Value(u"s:data"), Text(u"2"));
        EXPECT_EQ(group.Value(u"{http://www.w3.org/2000/svg}data"), Text(u"2"));
        EXPECT_TRUE(group.RemoveValue(c.removed));
        EXPECT_EQ(Saved(*root), document(c.left));
    }
}

// A prefix the document binds again below to another namespace: on an
// element of that scope the prefix stands for the scope's namespace, so
// every name ValueNames gives reads its value back.
TEST(ValuesByNameKeptTest, APrefixBoundAgainBelowReadsInItsOwnScope) {
    SmartPtr<XmlObject> root = LoadDrawing(
        u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:p=\"urn:one\" p:a=\"1\">"
        u"<g xmlns:p=\"urn:two\" p:a=\"2\"/></svg>");
    ASSERT_TRUE(root);
    XmlObject& group = root->Children()[0];
    for (const XmlObject* element : {root.Get(), &group}) {
        for (const XmlValueName& name : element->ValueNames()) {
            SCOPED_TRACE(Utf8(name.qualifiedName));
            EXPECT_TRUE(element->ExplicitValue(name.qualifiedName));
        }
    }
    EXPECT_EQ(root->Value(u"p:a"), Text(u"1"));
    EXPECT_EQ(group.Value(u"p:a"), Text(u"2"));
    EXPECT_EQ(group.Value(u"{urn:two}a"), Text(u"2"));
    EXPECT_EQ(group.Value(u"{urn:one}a"), std::nullopt);
}

// --- a vocabulary of the framework's typed members ------------------------

// A member class of a module's own that says nothing about where its value
// comes from when unset: the framework reads its own value, the enclosing
// element's and the default. It takes one word.
class Word : public XmlAttribute {
public:
    static constexpr bool kInheritable = true;

    Word() = default;
    explicit Word(std::u16string_view text) : text_(text), set_(true) {}

    const ObjectTypeInfo& GetTypeInfo() const override { return AttributeClassTypeInfo<Word>(); }
    void SetOwner(XmlObject* owner) override { owner_ = owner; }
    void CopyFrom(const XmlAttribute& source, bool) override {
        const auto& word = dynamic_cast<const Word&>(source);
        text_ = word.text_;
        set_ = word.set_;
    }
    bool IsSet() const override { return set_; }
    void Reset() override { set_ = false; }
    void SetFromText(ValueText& record) {
        if (record.text.empty() || record.text.find(u' ') != std::u16string::npos) {
            record.refusedType = u"word";
            return;
        }
        text_ = record.text;
        set_ = true;
    }
    void ToText(ValueText& record) const { record.text = text_; }

private:
    std::u16string text_;
    bool set_ = false;
};

XmlNamespace& PlotNamespace() {
    static XmlNamespace ns(u"pl", u"urn:corekit:test:values");
    return ns;
}

// The style rules of every plot: series have the weight 7, and a grid
// value the boolean members refuse.
class PlotStyles final : public StyleResolver {
public:
    std::u16string Lookup(std::u16string_view element, std::u16string_view,
                          std::u16string_view property) const override {
        if (element != u"series")
            return {};
        return property == u"weight" ? u"7" : property == u"grid" ? u"yes" : u"";
    }
};

// The document of its plot.
class Plot : public XmlObject {
    COREKIT_XML_CLASS(Plot, XmlObject)
public:
    XmlObject* GetDocument() override { return this; }
    StyleResolver* GetStyleResolver() override {
        static PlotStyles styles;
        return &styles;
    }

    TXmlNonInheritableAttribute<std::int32_t> points;
    TXmlAttribute<double> scale;
    TXmlAttribute<bool> grid;
    TXmlNonInheritableAttribute<WideString> title;
    TXmlNonInheritableAttribute<std::int64_t> stamp;
    TXmlNonInheritableAttribute<WideString> unit;
    Word theme;
    XmlObjectList<XmlObject> series;
    XmlOtherAttributes others;
};

// Without a fallback: a name it has no member for is refused.
class Series : public XmlObject {
    COREKIT_XML_CLASS(Series, XmlObject)
public:
    TXmlAttribute<double> scale;
    TXmlAttribute<bool> grid;
    Word theme;
    TXmlNonInheritableAttribute<std::int32_t> weight;
};

COREKIT_DESCRIBE_XML_ELEMENT(Plot, PlotNamespace(), u"plot") {
    c.Attribute(&Plot::points, u"points");
    c.Attribute(&Plot::scale, u"scale").Inherited().Default(1.0);
    c.Attribute(&Plot::grid, u"grid").Inherited();
    c.Attribute(&Plot::title, u"title");
    c.Attribute(&Plot::stamp, u"stamp");
    c.Attribute(&Plot::unit, u"unit").Namespace(PlotNamespace());
    c.Attribute(&Plot::theme, u"theme").Inherited().Default(u"plain");
    c.Children(&Plot::series, PlotNamespace(), {u"series"});
    c.OtherAttributes(&Plot::others);
}
COREKIT_DESCRIBE_XML_ELEMENT(Series, PlotNamespace(), u"series") {
    c.Attribute(&Series::scale, u"scale").Inherited();
    c.Attribute(&Series::grid, u"grid").Inherited().Styled();
    c.Attribute(&Series::theme, u"theme").Inherited();
    c.Attribute(&Series::weight, u"weight").Styled();
}

constexpr const char16_t* kPlot =
    u"<pl:plot xmlns:pl=\"urn:corekit:test:values\" points=\"0x1A\" scale=\"2.5\" grid=\"true\" "
    u"title=\"\" stamp=\"9000000000\" pl:unit=\"cm\" note=\"x\">"
    u"<pl:series scale=\"wide\"/><pl:series grid=\"false\"/></pl:plot>";

TEST(ValuesByNameTypedTest, TypedReadsFollowTheMembersTypes) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<XmlObject> plot(PlotNamespace().CreateObject(nullptr, u"plot"));
    plot->LoadFromString(kPlot, nullptr, 0);
    const XmlChildList series = plot->Children();
    ASSERT_EQ(series.size(), 2u);

    EXPECT_EQ(plot->GetInteger(u"points"), 26);
    EXPECT_EQ(plot->Value(u"points"), u"26");  // the member's text form
    EXPECT_EQ(plot->GetInteger(u"stamp"), 9000000000);
    EXPECT_EQ(plot->GetNumber(u"scale"), 2.5);
    EXPECT_EQ(plot->GetNumber(u"points"), 26.0);
    EXPECT_EQ(plot->GetBool(u"grid"), true);
    EXPECT_EQ(plot->Value(u"title"), u"");
    EXPECT_EQ(plot->Value(u"pl:unit"), u"cm");
    EXPECT_EQ(plot->Value(u"unit"), u"cm");  // unprefixed: the element's namespace
    // Inherited, and refused on load ("wide" is kept by nothing: dropped).
    EXPECT_EQ(series[0].GetNumber(u"scale"), 2.5);
    EXPECT_EQ(series[1].GetBool(u"grid"), false);
    EXPECT_EQ(series[1].GetNumber(u"scale"), 2.5);
    // Styled: the rule's value; a rule's text the member refuses is no
    // value, and the enclosing element's counts.
    EXPECT_EQ(series[0].GetInteger(u"weight"), 7);
    EXPECT_EQ(series[0].ExplicitValue(u"weight"), std::nullopt);
    EXPECT_EQ(series[0].GetBool(u"grid"), true);
    // Absent, and of another form.
    EXPECT_EQ(plot->GetNumber(u"nothing"), std::nullopt);
    EXPECT_THROW(plot->GetNumber(u"title"), ECoreException);
    EXPECT_THROW(plot->GetBool(u"points"), ECoreException);

    const struct {
        const char16_t* name;
        XmlValueType type;
    } types[] = {
        {u"points", XmlValueType::kInteger}, {u"stamp", XmlValueType::kInteger},
        {u"scale", XmlValueType::kNumber},   {u"grid", XmlValueType::kBoolean},
        {u"title", XmlValueType::kText},     {u"note", XmlValueType::kKept},
        {u"pl:unit", XmlValueType::kText},   {u"zz:unit", XmlValueType::kNone},
    };
    for (const auto& t : types)
        EXPECT_EQ(plot->ValueType(t.name), t.type) << Utf8(t.name);
    EXPECT_EQ(series[0].ValueType(u"note"), XmlValueType::kNone);
    EXPECT_THROW(series[0].SetValue(u"note", u"x"), ECoreException);

    plot->SetValue(u"points", u"7");
    EXPECT_THROW(plot->SetValue(u"points", u"7.5"), ECoreException);
    plot->SetValue(u"scale", u"3");
    EXPECT_EQ(series[0].GetNumber(u"scale"), 3.0);  // inherited, seen at once
    EXPECT_TRUE(plot->RemoveValue(u"scale"));
    EXPECT_EQ(series[0].GetNumber(u"scale"), 1.0);  // the default
    plot->SetValue(u"{urn:corekit:test:values}unit", u"mm");

    // A class of the module's own, read through its binder.
    EXPECT_EQ(plot->ValueType(u"theme"), XmlValueType::kOther);
    EXPECT_EQ(series[1].Value(u"theme"), u"plain");  // the enclosing element's default
    plot->SetValue(u"theme", u"dark");
    EXPECT_EQ(series[1].Value(u"theme"), u"dark");
    EXPECT_EQ(series[1].ExplicitValue(u"theme"), std::nullopt);
    try {
        plot->SetValue(u"theme", u"two words");
        ADD_FAILURE() << "a text the member refuses is reported";
    } catch (const ECoreException& error) {
        EXPECT_EQ(error.GetMessageText(),
                  u"Value 'two words' of attribute 'theme' is not a valid word.");
    }
    EXPECT_EQ(plot->Value(u"theme"), u"dark");
    // Namespace declarations are no values.
    EXPECT_EQ(plot->Value(u"xmlns:pl"), std::nullopt);
    EXPECT_THROW(plot->SetValue(u"xmlns", u"urn:x"), ECoreException);
    EXPECT_THROW(plot->SetValue(u"{http://www.w3.org/2000/xmlns/}q", u"urn:x"), ECoreException);
    EXPECT_EQ(Saved(*plot),
              u"<pl:plot xmlns:pl=\"urn:corekit:test:values\" points=\"7\" grid=\"true\" "
              u"title=\"\" stamp=\"9000000000\" unit=\"mm\" theme=\"dark\" note=\"x\">"
              u"<pl:series/><pl:series grid=\"false\"/></pl:plot>");
}

TEST(ValuesByNameTypedTest, AnObjectNotYetAttachedReadsItsOwnValuesAndDefaults) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<XmlObject> plot(PlotNamespace().CreateObject(nullptr, u"plot"));
    EXPECT_EQ(plot->Value(u"scale"), u"1");
    EXPECT_EQ(plot->Value(u"grid"), std::nullopt);
    plot->SetValue(u"grid", u"false");
    EXPECT_EQ(plot->GetBool(u"grid"), false);
    plot->SetParent(nullptr);
    EXPECT_EQ(plot->GetBool(u"grid"), false);
    EXPECT_EQ(plot->GetNumber(u"scale"), 1.0);
}

}  // namespace
