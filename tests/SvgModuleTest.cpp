// The SVG namespace module (libdrawing.so), loaded by the namespace
// registry and driven the way the loader drives element classes: the root
// comes from the namespace's factory, every other element from the child
// slots of its parent, text through the text member's description, values
// are read through attribute lookups by name. The test program knows none
// of the module's element classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RecordingListener.h"
#include "namespaces/drawing/SvgDocumentControl.h"
#include "namespaces/drawing/SvgLengthAttribute.h"
#include "namespaces/drawing/SvgListAttribute.h"
#include "namespaces/drawing/SvgPaintAttribute.h"
#include "namespaces/drawing/SvgStyleDeclarations.h"
#include "platform/xml/DomInterfaces.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/BindAttributes.h"
#include "xml/model/StyleResolver.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/TextAttribute.h"
#include "xml/model/XmlAnyElement.h"
#include "xml/model/XmlAttributeBinder.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlClassNames.h"
#include "xml/model/XmlElementAttributeTypeInfo.h"
#include "xml/model/XmlElementBinder.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlInlineStyle.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlText.h"
#include "xml/model/XmlTextAttributeTypeInfo.h"

namespace {

using platform::com::ComPtr;

// The URI the SVG namespace is looked up by, and the default URI Add gives every element, so
// children land in the SVG element classes unless a test passes another URI.
constexpr const char16_t* kSvgUri = u"http://www.w3.org/2000/svg";
// A URI for which the tests never look up or register a namespace; elements added under it are
// expected to be captured by XmlAnyElement rather than made by a class.
constexpr const char16_t* kOtherUri = u"urn:other";

// Looks the namespace up in the registry on every call rather than caching it; a null lookup
// becomes an exception so the failing test names the cause instead of dereferencing null.
XmlNamespace& Svg() {
    XmlNamespace* ns = LookupNamespace(System::String(kSvgUri));
    if (!ns)
        throw std::runtime_error("the drawing module registered no SVG namespace");
    return *ns;
}

// An attribute of a start tag: local name (empty for a namespace
// declaration), value, qualified name (the local name when not given).
struct TagAttribute {
    // An empty qualified name makes MakeAttributes reuse the local name; a namespace declaration
    // is given as an empty local name with the declaration's name, such as xmlns:o, as the
    // qualified name.
    TagAttribute(std::u16string local, std::u16string text, std::u16string qualified = {})
        : localName(std::move(local)),
          value(std::move(text)),
          qualifiedName(std::move(qualified)) {}

    std::u16string localName;
    std::u16string value;
    std::u16string qualifiedName;
};
using TagAttributes = std::vector<TagAttribute>;

// Builds the SAX attribute list a start tag would deliver: each entry gets an empty namespace URI
// and type CDATA, in the given order. Failures are recorded with EXPECT rather than ASSERT, so the
// list is still returned and the test carries on with what was added.
ComPtr<platform::xml::ISAXAttributes> MakeAttributes(const TagAttributes& attributes) {
    ComPtr<platform::xml::IMXAttributes> list = CreateSaxAttributes();
    for (const TagAttribute& a : attributes) {
        // Binds a reference to whichever string is chosen, so no copy is made per attribute.
        const std::u16string& qualified = a.qualifiedName.empty() ? a.localName : a.qualifiedName;
        EXPECT_TRUE(platform::com::Succeeded(
            list->addAttribute(u"", a.localName, qualified, u"CDATA", a.value)));
    }
    ComPtr<platform::xml::ISAXAttributes> sax;
    // The binders read the ISAXAttributes interface, so the list is queried for it from the
    // writable interface it was built through.
    EXPECT_TRUE(platform::com::Succeeded(list.As(sax)));
    return sax;
}

// Declared ahead because SvgTree::AppendText needs a parent's children before the helper's
// definition further down.
std::vector<XmlObject*> Children(XmlObject* element);

// A document under construction, built as the loader builds one.
class SvgTree {
public:
    // Makes the root the way the loader does: the namespace factory gets a null parent, then the
    // start-tag attributes are bound with the root passed both as the element and as its document.
    // Throws instead of returning so a module without an svg factory fails every test with a
    // message.
    explicit SvgTree(const TagAttributes& rootAttributes = {}) {
        XmlObject* root = Svg().CreateObject(nullptr, u"svg");
        if (!root)
            throw std::runtime_error("no factory for svg");
        // root_ keeps the root alive for the tree's lifetime; other elements are reached only
        // through the parent pointers Add is given and through the parents' child members.
        root_ = root;
        BindAttributes(*root->GetElementTypeInfo(), root, root, kSvgUri, u"svg", u"svg:svg",
                       MakeAttributes(rootAttributes).Get(), nullptr, {});
    }

    XmlObject* Root() const { return root_.Get(); }

    // The child the first slot of `parent` that accepts the element makes;
    // none when no slot does.
    XmlObject* Add(XmlObject* parent, std::u16string_view localName,
                   const TagAttributes& attributes = {}, std::u16string_view uri = kSvgUri,
                   std::u16string_view prefix = u"svg") {
        // Joins prefix and local name with a colon; with the empty prefix AppendText uses, the
        // qualified name becomes a colon followed by the local name.
        const std::u16string qualified = std::u16string(prefix) + u":" + std::u16string(localName);
        const ComPtr<platform::xml::ISAXAttributes> list = MakeAttributes(attributes);
        // An element type with no child-element descriptions accepts nothing, and Add returns null
        // instead of creating an orphan.
        const auto* slots = parent->GetTypeInfo().GetDescriptions(KindChildElement);
        if (!slots)
            return nullptr;
        // Slots are tried in the order the type info lists them and the first one that makes a
        // child wins, so which class an element gets depends on that order.
        for (const auto& description : *slots) {
            // Relies on every description of kind KindChildElement being an
            // XmlElementAttributeTypeInfo; the static_cast does no check.
            const auto& slot = static_cast<const XmlElementAttributeTypeInfo&>(*description);
            // The slot receives the document root and the same attribute list as the loader would
            // pass; a null result means this slot refused the name or URI, and the next slot is
            // asked.
            if (XmlObject* child = slot.CreateChild(parent, Root(), uri, localName, qualified,
                                                    list.Get(), nullptr, {}))
                return child;
        }
        return nullptr;
    }

    // Character data inside `element`, as the loader delivers it: the text
    // run that is the element's last child grows, else a new run is made
    // through the element's "text()" slot.
    void AppendText(XmlObject* element, std::u16string_view text) {
        // Only the last child is examined, so text following an element child starts a new run
        // instead of growing an earlier one, matching the comment above.
        const std::vector<XmlObject*> children = Children(element);
        auto* run = children.empty() ? nullptr : dynamic_cast<XmlText*>(children.back());
        // The local name text() with an empty prefix is what selects the character-data slot;
        // SvgModule tests check every element type accepts it.
        if (!run)
            run = dynamic_cast<XmlText*>(Add(element, u"text()", {}, kSvgUri, u""));
        // ASSERT inside a void member only returns from AppendText; the calling test keeps running
        // after the failure is recorded.
        ASSERT_NE(run, nullptr);
        // The run's first KindText description is its text member; appending through it, with the
        // document passed along, is how successive chunks are joined.
        const auto& description = static_cast<const XmlTextAttributeTypeInfo&>(
            *(*run->GetTypeInfo().GetDescriptions(KindText))[0]);
        description.AppendText(run, Root(), text);
    }

    // A <style> child of the root holding `css`.
    XmlObject* AddStyle(std::u16string_view css) {
        // Every style sheet in these tests is a direct child of the root unless a test adds a
        // nested one itself with Add.
        XmlObject* style = Add(Root(), u"style");
        EXPECT_NE(style, nullptr);
        // When no style element could be made the EXPECT above has already failed; skipping the
        // text avoids passing null into AppendText.
        if (style)
            AppendText(style, css);
        return style;
    }

    // Attaches the tree; the document reads its style sheets.
    void Attach() { root_->SetParent(nullptr); }

    // Asks the document's resolver directly: element name, a single class name (empty for none)
    // and a property name; the sheet tests expect an empty string when no rule declares the
    // property.
    std::u16string Lookup(std::u16string_view element, std::u16string_view className,
                          std::u16string_view property) const {
        // Throws rather than returning an empty value, so a document without a resolver is not
        // mistaken for a sheet that declares nothing.
        StyleResolver* resolver = root_->GetStyleResolver();
        if (!resolver)
            throw std::runtime_error("the document has no style resolver");
        return resolver->Lookup(element, className, property);
    }

private:
    SmartPtr<XmlObject> root_;
};

// Finds a member by its attribute name; throwing on an unknown name keeps lookups of nonexistent
// members from passing as empty values.
XmlAttribute& Member(XmlObject* element, std::u16string_view name) {
    XmlAttribute* member = FindAttributeByName(element, name);
    if (!member)
        throw std::runtime_error("no attribute " + Utf8(std::u16string(name)));
    return *member;
}

// The member's value as its binder writes it.
std::u16string TextOf(XmlObject* element, std::u16string_view name) {
    // The binder, not the member, decides how a value is written back, which is why TextOf and
    // String can differ for the same member.
    XmlAttribute& member = Member(element, name);
    std::u16string text;
    // The record holds `text` by reference, so ToText fills the local string in place and nothing
    // is returned through the record.
    ValueText record{1, kValueTextProduce, text};
    member.GetAttributeInfo().GetBinder()->ToText(member, record);
    return text;
}

// The value of a paint or string member.
std::u16string String(XmlObject* element, std::u16string_view name) {
    // The paint check comes first; both getters return the value the element reads, which the
    // style tests show includes values from rules, inline style and enclosing groups even when the
    // member itself is unset.
    XmlAttribute& member = Member(element, name);
    if (auto* paint = dynamic_cast<SvgPaintAttribute*>(&member))
        return paint->GetValue();
    // Only non-inheritable wide-string members are covered besides paint; any other member type
    // throws with its name.
    if (auto* plain = dynamic_cast<TXmlNonInheritableAttribute<WideString>*>(&member))
        return plain->GetValue();
    throw std::runtime_error("not a string attribute: " + Utf8(std::u16string(name)));
}

// The value of a length member of any syntax.
SvgLength Length(XmlObject* element, std::u16string_view name) {
    // The four length-like member types are tried in turn, and each returns the same SvgLength
    // type, so callers compare against SvgLength values regardless of the attribute's syntax.
    XmlAttribute& member = Member(element, name);
    if (auto* length = dynamic_cast<SvgLengthAttribute*>(&member))
        return length->GetValue();
    if (auto* size = dynamic_cast<SvgSizeAttribute*>(&member))
        return size->GetValue();
    if (auto* fontSize = dynamic_cast<SvgFontSizeAttribute*>(&member))
        return fontSize->GetValue();
    if (auto* number = dynamic_cast<SvgNumberAttribute*>(&member))
        return number->GetValue();
    throw std::runtime_error("not a length attribute: " + Utf8(std::u16string(name)));
}

// Lists of lengths and lists of numbers both come back as SvgLength vectors; a single-valued
// member throws here even if it holds one number.
std::vector<SvgLength> List(XmlObject* element, std::u16string_view name) {
    XmlAttribute& member = Member(element, name);
    if (auto* lengths = dynamic_cast<SvgLengthListAttribute*>(&member))
        return lengths->GetValues();
    if (auto* numbers = dynamic_cast<SvgNumberListAttribute*>(&member))
        return numbers->GetValues();
    throw std::runtime_error("not a list attribute: " + Utf8(std::u16string(name)));
}

// The style member is expected to be SvgStyleDeclarations, the type that supports SetProperty,
// RemoveProperty and GetDeclarations.
SvgStyleDeclarations& Style(XmlObject* element) {
    auto* style = dynamic_cast<SvgStyleDeclarations*>(&Member(element, u"style"));
    if (!style)
        throw std::runtime_error("no style declarations");
    return *style;
}

// The character data directly inside `element`, joined.
std::u16string ElementText(XmlObject* element) {
    // Only direct XmlText children count; character data inside nested elements is not included.
    std::u16string text;
    for (XmlObject* child : Children(element)) {
        if (auto* run = dynamic_cast<XmlText*>(child))
            text += run->text.GetText();
    }
    return text;
}

// The children every child member of `element` holds, in order.
std::vector<XmlObject*> Children(XmlObject* element) {
    // Each child member's binder appends what it holds to one list; members are visited in
    // description order, so when several members hold children the result follows that order, not
    // the order of addition.
    XmlObjectList<XmlObject> all;
    // A type with no child members yields an empty vector, never an error.
    if (const auto* members = element->GetTypeInfo().GetMemberDescriptions(KindChildElement)) {
        for (const auto& description : *members) {
            const auto& slot = static_cast<const XmlElementAttributeTypeInfo&>(*description);
            slot.GetBinder()->Collect(slot.MemberOf<XmlBaseAttribute>(element), all);
        }
    }
    std::vector<XmlObject*> children;
    // The returned raw pointers stay valid only while the element's members keep their children.
    for (const auto& child : all)
        children.push_back(child.Get());
    return children;
}

// The document control is reached by casting the document element itself; a document that does not
// implement it throws so the test names the cause.
SvgDocumentControl& Control(XmlObject* document) {
    auto* control = dynamic_cast<SvgDocumentControl*>(document);
    if (!control)
        throw std::runtime_error("the document offers no SvgDocumentControl");
    return *control;
}

// --- the module and its factories ------------------------------------------

TEST(SvgModule, TheNamespaceHasAFactoryForEveryElementClass) {
    // Checks the namespace's own prefix and URI before walking each element class it is expected
    // to make.
    XmlNamespace& svg = Svg();
    EXPECT_EQ(std::u16string(svg.GetPrefix()), u"svg");
    EXPECT_EQ(std::u16string(svg.GetUri()), kSvgUri);
    struct Case {
        const char16_t* name;
        // Presentation here means the element has both a fill member and a class member; style is
        // the one element class expected to have neither.
        bool presentation;  // carries the presentation attributes
    };
    for (const Case& c :
         {Case{u"svg", true}, Case{u"g", true}, Case{u"rect", true}, Case{u"circle", true},
          Case{u"line", true}, Case{u"text", true}, Case{u"style", false}}) {
        SCOPED_TRACE(Utf8(c.name));
        EXPECT_TRUE(svg.HasFactory(c.name));
        // Each element is made alone by the factory with a null parent and owned by the SmartPtr
        // for this loop pass only.
        SmartPtr<XmlObject> made(svg.CreateObject(nullptr, c.name));
        ASSERT_NE(made.Get(), nullptr);
        const XmlElementTypeInfo& element = *made->GetElementTypeInfo();
        EXPECT_EQ(element.GetLocalName(), c.name);
        EXPECT_EQ(element.GetNamespaceUri(), kSvgUri);
        // The qualified name is built from the namespace prefix, which is why every case expects
        // the svg prefix.
        EXPECT_EQ(element.GetName(), u"svg:" + std::u16string(c.name));
        EXPECT_FALSE(element.IsPassThrough());
        EXPECT_EQ(FindAttributeByName(made.Get(), u"fill") != nullptr, c.presentation);
        EXPECT_EQ(FindAttributeByName(made.Get(), u"class") != nullptr, c.presentation);
        // Every element keeps character data and captures what it has no
        // class for.
        SvgTree tree;
        EXPECT_NE(dynamic_cast<XmlText*>(tree.Add(made.Get(), u"text()", {}, kSvgUri, u"")),
                  nullptr);
        // The module has no class for title, so the slot that captures unknown elements has to
        // take it.
        EXPECT_NE(dynamic_cast<XmlAnyElement*>(tree.Add(made.Get(), u"title")), nullptr);
    }
    // Base classes and unknown names make nothing.
    EXPECT_FALSE(svg.HasFactory(u""));
    // A name without a factory makes nothing rather than a generic element; capture only happens
    // through a parent's slot.
    EXPECT_EQ(svg.CreateObject(nullptr, u"foreignObject"), nullptr);
}

TEST(SvgModule, StartTagAttributesBindToTheirMembers) {
    // The root's own attributes: a percentage, a centimetre length and a viewBox that is read back
    // as plain text.
    SvgTree tree({{u"width", u"100%"}, {u"height", u"5cm"}, {u"viewBox", u"0 0 10 10"}});
    struct Case {
        const char16_t* element;
        const char16_t* attribute;
        const char16_t* value;
        const char16_t* written;  // the value as the member writes it back
    };
    // elements[i] is made from cases[i], so the checks after the loop use positions: 2 is the rect
    // width, 8 the circle r, 14 the text y list, 16 the rect fill and 19 the text font-size.
    const Case cases[] = {
        {u"rect", u"x", u"10", u"10"},
        {u"rect", u"y", u" 2.5 ", u"2.5"},  // blanks around a number go
        {u"rect", u"width", u"20.5", u"20.5"},
        {u"rect", u"height", u"1e2", u"100"},  // numbers take their shortest form
        {u"rect", u"rx", u"2", u"2"},
        {u"rect", u"ry", u"3", u"3"},
        {u"circle", u"cx", u"-1", u"-1"},
        {u"circle", u"cy", u"0", u"0"},
        {u"circle", u"r", u".25", u".25"},
        {u"line", u"x1", u"1", u"1"},
        {u"line", u"y1", u"2", u"2"},
        {u"line", u"x2", u"-3", u"-3"},
        {u"line", u"y2", u"4", u"4"},
        {u"text", u"x", u"7", u"7"},
        {u"text", u"y", u"8  9", u"8  9"},  // lists keep their text
        {u"g", u"id", u"layer 1", u"layer 1"},
        // The presentation attributes, reached through the group.
        {u"rect", u"fill", u"red", u"red"},
        {u"circle", u"stroke", u"#00f", u"#00f"},
        {u"line", u"stroke-width", u"3", u"3"},
        {u"text", u"font-size", u"12.5px", u"12.5px"},
        {u"g", u"opacity", u"0.5", u"0.5"},
    };
    std::vector<XmlObject*> elements;
    for (const Case& c : cases) {
        // Each element also gets an attribute no member takes; Add must still succeed and the
        // known attribute must still bind.
        XmlObject* element =
            tree.Add(tree.Root(), c.element, {{c.attribute, c.value}, {u"unknown", u"ignored"}});
        ASSERT_NE(element, nullptr) << Utf8(c.element);
        elements.push_back(element);
    }
    // Attaching comes before reading so the presentation values are resolved with a document in
    // place.
    tree.Attach();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(Utf8(c.element) + " " + Utf8(c.attribute));
        EXPECT_TRUE(Member(elements[i], c.attribute).IsSet());
        // The written form shows normalisation: for example 1e2 is written back as 100, while the
        // text y list keeps its double blank.
        EXPECT_EQ(TextOf(elements[i], c.attribute), c.written);
    }
    EXPECT_EQ(Length(elements[2], u"width"), SvgLength(20.5));
    EXPECT_EQ(Length(elements[8], u"r"), SvgLength(0.25));
    // The list text with two blanks still splits into exactly two unitless lengths.
    EXPECT_EQ(List(elements[14], u"y"), (std::vector{SvgLength(8), SvgLength(9)}));
    EXPECT_EQ(Length(elements[19], u"font-size"), SvgLength(12.5, SvgUnit::kPx));
    EXPECT_EQ(String(elements[16], u"fill"), u"red");
    EXPECT_EQ(Length(tree.Root(), u"width"), SvgLength(100, SvgUnit::kPercent));
    EXPECT_EQ(Length(tree.Root(), u"height"), SvgLength(5, SvgUnit::kCm));
    EXPECT_EQ(String(tree.Root(), u"viewBox"), u"0 0 10 10");
    // All the elements were added to the root through its child slots, so reading the root's
    // children gives them back in order of addition, each with the root as parent.
    EXPECT_EQ(Children(tree.Root()), elements);
    for (XmlObject* element : elements)
        EXPECT_EQ(element->GetParent(), tree.Root());
}

TEST(SvgModule, ClassAndStyleMembersKeepTheirTextAndReadIt) {
    struct Case {
        const char16_t* classText;
        std::vector<std::u16string> classes;
        const char16_t* styleText;
        // Property -> the value that counts; "" for one not declared.
        std::vector<std::pair<const char16_t*, const char16_t*>> properties;
    };
    // The third case has an empty class text, so it must read no class names; later cases cover
    // !important, malformed declarations, comments, quoted semicolons and shorthands.
    const Case cases[] = {
        {u"warn", {u"warn"}, u"fill: green", {{u"fill", u"green"}, {u"stroke", u""}}},
        {u"  a\twarn \n big ",
         {u"a", u"warn", u"big"},
         u"  stroke : blue ;fill:red;",
         {{u"fill", u"red"}, {u"stroke", u"blue"}}},
        {u"", {}, u"fill: red; fill: blue", {{u"fill", u"blue"}}},
        // An !important declaration wins over later ones of its block.
        {u"x",
         {u"x"},
         u"fill:red !important; fill:blue; stroke: gray!IMPORTANT; stroke: black ! important",
         {{u"fill", u"red"}, {u"stroke", u"black"}}},
        {u"x",
         {u"x"},
         u"fill; :x; stroke: ; ;; opacity: 0.5; !important; {{bad",
         {{u"opacity", u"0.5"}, {u"fill", u""}, {u"stroke", u""}}},
        {u"x",
         {u"x"},
         u"/* a */ FILL: red /* b */; Stroke-Width:2",
         {{u"fill", u"red"}, {u"stroke-width", u"2"}, {u"STROKE-WIDTH", u"2"}}},
        {u"x",
         {u"x"},
         u"font-family: 'a;b'; fill: url(data:image/png;base64,AAA=); stroke: 1px /*x*/ solid",
         {{u"font-family", u"'a;b'"},
          {u"fill", u"url(data:image/png;base64,AAA=)"},
          {u"stroke", u"1px   solid"}}},
        // A shorthand and its longhand stay in their order; the module
        // does not expand shorthands.
        {u"x",
         {u"x"},
         u"font-size:10px; font:50px serif",
         {{u"font-size", u"10px"}, {u"font", u"50px serif"}}},
        {u"x", {u"x"}, u"", {{u"fill", u""}}},
    };
    // One rect per case, all in one tree, attached once before any value is read.
    SvgTree tree;
    std::vector<XmlObject*> rects;
    for (const Case& c : cases)
        rects.push_back(
            tree.Add(tree.Root(), u"rect", {{u"class", c.classText}, {u"style", c.styleText}}));
    tree.Attach();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(Utf8(c.classText) + " / " + Utf8(c.styleText));
        XmlObject* rect = rects[i];
        // Both are written back as they came.
        EXPECT_EQ(TextOf(rect, u"class"), c.classText);
        EXPECT_EQ(TextOf(rect, u"style"), c.styleText);
        const auto* names = dynamic_cast<const XmlClassNames*>(&Member(rect, u"class"));
        ASSERT_NE(names, nullptr);
        std::vector<std::u16string> classes;
        // Empty class names are dropped before comparing, so only the non-empty names and their
        // order are checked.
        for (std::size_t n = 0; n < names->GetClassCount(); ++n)
            if (!names->GetClassName(n).empty())
                classes.emplace_back(names->GetClassName(n));
        EXPECT_EQ(classes, c.classes);
        const auto* inlineStyle = dynamic_cast<const XmlInlineStyle*>(&Member(rect, u"style"));
        ASSERT_NE(inlineStyle, nullptr);
        for (const auto& [property, value] : c.properties)
            EXPECT_EQ(inlineStyle->GetPropertyValue(property), value) << Utf8(property);

        // Copying the attributes gives another rect the same texts.
        XmlObject* copy = tree.Add(tree.Root(), u"rect");
        copy->SetParent(tree.Root());
        copy->CopyAttributes(*rect);
        EXPECT_EQ(TextOf(copy, u"class"), c.classText);
        EXPECT_EQ(TextOf(copy, u"style"), c.styleText);
    }
    // rects[3] declares fill red as important and then blue; the red value is the one the element
    // reads.
    EXPECT_EQ(String(rects[3], u"fill"), u"red");  // the style lookup takes the !important one
    const std::vector<SvgStyleDeclarations::Declaration>& declarations =
        Style(rects[3]).GetDeclarations();
    // The four declarations keep their source order; stroke with a space before the word important
    // still counts as important, while the plain fill after the important one does not.
    ASSERT_EQ(declarations.size(), 4u);
    EXPECT_EQ(declarations[2].name, u"stroke");
    EXPECT_EQ(declarations[2].value, u"gray");
    EXPECT_TRUE(declarations[2].important);
    EXPECT_FALSE(declarations[1].important);
    EXPECT_TRUE(declarations[3].important);

    // Text arriving in pieces is joined before it is read.
    XmlObject* pieces =
        tree.Add(tree.Root(), u"rect", {{u"class", u"wa"}, {u"style", u"fill: re"}});
    pieces->SetParent(tree.Root());
    for (const auto& [name, piece] : {std::pair{u"class", u"rn big"}, std::pair{u"style", u"d"}})
        Member(pieces, name).GetAttributeInfo().AppendText(pieces, tree.Root(), piece);
    EXPECT_EQ(TextOf(pieces, u"class"), u"warn big");
    EXPECT_EQ(TextOf(pieces, u"style"), u"fill: red");
    EXPECT_EQ(String(pieces, u"fill"), u"red");

    // Reset leaves the members unset.
    Member(rects[1], u"class").Reset();
    Member(rects[1], u"style").Reset();
    EXPECT_FALSE(Member(rects[1], u"class").IsSet());
    EXPECT_FALSE(Member(rects[1], u"style").IsSet());
    EXPECT_EQ(TextOf(rects[1], u"style"), u"");
}

TEST(SvgModule, ChangingOneStylePropertyLeavesTheRestAsWritten) {
    struct Case {
        const char16_t* text;
        const char16_t* property;
        const char16_t* value;  // null: remove the property
        bool important;
        const char16_t* written;  // null: the member ends unset
        const char16_t* fill;     // what the element's fill reads afterwards
    };
    // Each case starts from one style text, sets or removes one property, and checks the rewritten
    // text and the fill the element then reads.
    const Case cases[] = {
        {u"fill: red; stroke: blue", u"fill", u"green", false, u"fill: green; stroke: blue",
         u"green"},
        {u"stroke: blue ;  FILL : red /* c */ ; opacity:1", u"fill", u"#0f0", false,
         u"stroke: blue ;  FILL : #0f0 /* c */ ; opacity:1", u"#0f0"},
        // The declaration that counted keeps its place; the others go.
        {u"fill:red !important; fill:blue", u"fill", u"green", false, u"fill:green;", u"green"},
        {u"fill:red; stroke:blue; fill:gray", u"fill", u"green", true,
         u" stroke:blue; fill:green !important", u"green"},
        // A property not declared comes last; text the module cannot read
        // stays.
        {u"{{bad; stroke: blue", u"fill", u"green", false, u"{{bad; stroke: blue;fill:green",
         u"green"},
        {u"stroke: blue;  ", u"fill", u"green", false, u"stroke: blue;  fill:green", u"green"},
        // Text that ends inside a string, a comment or a url( would swallow
        // it: it comes first, and the text stays as written.
        {u"stroke: 'open; x:y", u"fill", u"green", false, u"fill:green;stroke: 'open; x:y",
         u"green"},
        {u"stroke: url(#a; x:y", u"fill", u"green", false, u"fill:green;stroke: url(#a; x:y",
         u"green"},
        {u"stroke: blue /* open", u"fill", u"green", false, u"fill:green;stroke: blue /* open",
         u"green"},
        {u"", u"fill", u"green", false, u"fill:green", u"green"},
        {u"fill:red; stroke:blue", u"FILL", nullptr, false, u" stroke:blue", u"black"},
        {u"stroke:blue; fill:red", u"fill", nullptr, false, u"stroke:blue;", u"black"},
        {u"fill:red ;; fill:blue", u"fill", nullptr, false, nullptr, u"black"},
        {u"stroke:blue", u"fill", nullptr, false, u"stroke:blue", u"black"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        // A new tree per case, so style changes from one case never reach another.
        SvgTree tree;
        XmlObject* rect = tree.Add(tree.Root(), u"rect", {{u"style", c.text}});
        tree.Attach();
        SvgStyleDeclarations& style = Style(rect);
        EXPECT_EQ(TextOf(rect, u"style"), c.text);
        // A null value means remove; otherwise the property is set with the case's importance
        // flag.
        if (c.value)
            style.SetProperty(c.property, c.value, c.important);
        else
            EXPECT_EQ(style.RemoveProperty(c.property),
                      !c.written || std::u16string_view(c.written) != c.text);
        // Only the case whose text held nothing but fill declarations ends with the member unset;
        // every other edit leaves it set.
        EXPECT_EQ(style.IsSet(), c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(TextOf(rect, u"style"), c.written);
        }
        // Once fill is removed, the element falls back to the default black that
        // PresentationValuesInheritThroughTheTree reads at the root.
        EXPECT_EQ(String(rect, u"fill"), c.fill);
    }
}

TEST(SvgModule, ATextAMemberCannotTakeIsRefusedWithItsType) {
    // The rect starts with x set and the text element with a two-item x list, so a refusal can be
    // checked against values that were already there.
    SvgTree tree;
    XmlObject* rect = tree.Add(tree.Root(), u"rect", {{u"x", u"4"}});
    XmlObject* text = tree.Add(tree.Root(), u"text", {{u"x", u"1 2"}});
    tree.Attach();
    struct Case {
        XmlObject* element;
        const char16_t* attribute;
        const char16_t* text;
        const char16_t* refused;  // null: taken
    };
    // The refused name is the syntax of the member, so the same text, such as auto, is refused by
    // x but taken by width.
    const Case cases[] = {
        {rect, u"x", u"abc", u"length"},
        {rect, u"x", u"1,5", u"length"},
        {rect, u"x", u"1e999", u"length"},
        {rect, u"x", u"auto", u"length"},
        {rect, u"width", u"1e-999", u"length or 'auto'"},
        {rect, u"font-size", u"huge", u"font size"},
        {rect, u"opacity", u"1px", u"number"},
        {text, u"x", u"1 2,", u"list of lengths"},
        {text, u"rotate", u"1 2deg", u"list of numbers"},
        {rect, u"y", u"-50PT", nullptr},
        {rect, u"width", u"auto", nullptr},
        {rect, u"font-size", u"x-large", nullptr},
        {text, u"dx", u"", nullptr},
        {rect, u"fill", u"not a colour", nullptr},  // paint is text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.attribute) + "=" + Utf8(c.text));
        XmlAttribute& member = Member(c.element, c.attribute);
        // The text and set state before the attempt are kept so a refusal can be shown to have
        // changed nothing.
        const std::u16string before = TextOf(c.element, c.attribute);
        const bool wasSet = member.IsSet();
        std::u16string value = c.text;
        // A replace record carries the new text into FromText; the binder reports a refusal by
        // setting refusedType instead of throwing.
        ValueText record{1, kValueTextReplace, value};
        member.GetAttributeInfo().GetBinder()->FromText(member, record);
        if (c.refused) {
            // On refusal the member keeps both its old set state and its old text; there is no
            // partial update.
            ASSERT_NE(record.refusedType, nullptr);
            EXPECT_EQ(std::u16string_view(record.refusedType), c.refused);
            EXPECT_EQ(member.IsSet(), wasSet);
            EXPECT_EQ(TextOf(c.element, c.attribute), before);
        } else {
            EXPECT_EQ(record.refusedType, nullptr);
            EXPECT_TRUE(member.IsSet());
            EXPECT_EQ(TextOf(c.element, c.attribute), c.text);
        }
    }
    // The unit in -50PT is read without regard to case and stored as points.
    EXPECT_EQ(Length(rect, u"y"), SvgLength(-50, SvgUnit::kPt));
}

// --- styles ------------------------------------------------------------------

TEST(SvgStyles, ClassRulesThenElementRulesThenInlineStyleThenExplicitValues) {
    // One sheet with an element rule, a class rule and an element.class rule; each case below adds
    // a rect with different class, style and fill attributes.
    SvgTree tree;
    tree.AddStyle(u"rect { fill: red } .warn { fill: orange } rect.big { stroke: blue }");
    struct Case {
        TagAttributes attributes;
        const char16_t* fill;
        const char16_t* stroke;
    };
    const Case cases[] = {
        {{}, u"red", u"none"},                              // element rule
        {{{u"class", u"a warn"}}, u"orange", u"none"},      // first class with a rule
        {{{u"class", u"big"}}, u"black", u"blue"},          // no element rule with a class
        {{{u"class", u"big warn"}}, u"orange", u"blue"},    // property by property
        {{{u"class", u"other"}}, u"black", u"none"},        // no rule for the class
        {{{u"class", u""}}, u"red", u"none"},               // no class names
        {{{u"style", u"fill: green"}}, u"green", u"none"},  // inline over element rule
        {{{u"class", u"warn"}, {u"style", u"fill: green"}}, u"green", u"none"},
        {{{u"class", u"big"}, {u"style", u"stroke: gray"}}, u"black", u"gray"},
        {{{u"fill", u"yellow"}, {u"class", u"warn"}, {u"style", u"fill: green"}},
         u"yellow",
         u"none"},  // an explicit value wins over everything
    };
    std::vector<XmlObject*> rects;
    // The rects are added in case order, so rects[i] matches cases[i] in the loop below.
    for (const Case& c : cases)
        rects.push_back(tree.Add(tree.Root(), u"rect", c.attributes));
    // No rule names circles.
    XmlObject* circle = tree.Add(tree.Root(), u"circle", {{u"class", u"big"}});
    // The sheet is read only at this attach, after every rect and the circle exist.
    tree.Attach();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(String(rects[i], u"fill"), cases[i].fill);
        EXPECT_EQ(String(rects[i], u"stroke"), cases[i].stroke);
        // The stroke values come from rules or inline style, yet the member stays unset: the
        // resolved value is not written into the member.
        EXPECT_FALSE(Member(rects[i], u"stroke").IsSet());  // style values are not stored
    }
    // The circle's class big matches only the rect.big rule, so it gets the defaults.
    EXPECT_EQ(String(circle, u"fill"), u"black");
    EXPECT_EQ(String(circle, u"stroke"), u"none");
    // The root matches no rule and falls back to the default fill.
    EXPECT_EQ(String(tree.Root(), u"fill"), u"black");
}

TEST(SvgStyles, PresentationValuesInheritThroughTheTree) {
    SvgTree tree;
    // The rule applies only to groups with class outline, so only the outer group picks up its
    // values.
    tree.AddStyle(u"g.outline { stroke: green; stroke-width: 2.5 }");
    XmlObject* outer = tree.Add(tree.Root(), u"g",
                                {{u"fill", u"purple"},
                                 {u"font-size", u"24"},
                                 {u"opacity", u"0.5"},
                                 {u"class", u"outline"}});
    XmlObject* inner = tree.Add(outer, u"g");
    XmlObject* text = tree.Add(inner, u"text");
    XmlObject* circle = tree.Add(outer, u"circle");
    XmlObject* line = tree.Add(tree.Root(), u"line");
    // Every Add must have succeeded before any value is read through these pointers.
    ASSERT_TRUE(outer && inner && text && circle && line);
    tree.Attach();

    struct Case {
        XmlObject* element;
        const char16_t* name;
        std::u16string value;  // as written
    };
    // Defaults are checked at the root and at a line outside the groups; then explicit and rule
    // values are checked one and two levels down.
    const Case cases[] = {
        // The defaults at the root and below it.
        {tree.Root(), u"fill", u"black"},
        {tree.Root(), u"stroke", u"none"},
        {tree.Root(), u"stroke-width", u"1"},
        {tree.Root(), u"font-size", u"16"},
        {tree.Root(), u"opacity", u"1"},
        {line, u"fill", u"black"},
        {line, u"font-size", u"16"},
        // Explicit values of the enclosing group.
        {circle, u"fill", u"purple"},
        {text, u"fill", u"purple"},
        {text, u"font-size", u"24"},  // through two groups
        // Style values of the enclosing group.
        {circle, u"stroke", u"green"},
        {text, u"stroke-width", u"2.5"},
        // Opacity does not inherit.
        {outer, u"opacity", u"0.5"},
        {circle, u"opacity", u"1"},
        {text, u"opacity", u"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.element->GetElementTypeInfo()->GetName()) + " " + Utf8(c.name));
        // TextOf writes the resolved value, so inherited and default values appear here even
        // though the members are not set.
        EXPECT_EQ(TextOf(c.element, c.name), c.value);
    }
    // The inherited font size is read as a unitless 24, and the text element's own member stays
    // unset.
    EXPECT_EQ(Length(text, u"font-size"), SvgLength(24));
    EXPECT_FALSE(Member(text, u"font-size").IsSet());

    // Style values are looked up at every read: rules set by code apply at
    // once, and come off again.
    Control(tree.Root()).SetStyleSheet(u"circle { fill: teal } text { font-size: 9 }");
    EXPECT_EQ(String(circle, u"fill"), u"teal");
    EXPECT_EQ(Length(text, u"font-size"), SvgLength(9));
    EXPECT_EQ(String(circle, u"stroke"), u"green");  // the <style> rules stay
    Control(tree.Root()).SetStyleSheet(u"");
    EXPECT_EQ(String(circle, u"fill"), u"purple");
    EXPECT_EQ(Length(text, u"font-size"), SvgLength(24));
}

TEST(SvgStyles, StyleSheetsAreReadWhenTheTreeIsAttached) {
    SvgTree tree;
    // The group is added first so the nested style element and the rect both sit inside it.
    XmlObject* group = tree.Add(tree.Root(), u"g");
    // Two style elements, one of them nested, its text in pieces.
    XmlObject* first = tree.AddStyle(u"rect { fi");
    // The first sheet's text is split inside a property name; the two runs must be joined before
    // the sheet is parsed.
    tree.AppendText(first, u"ll: red }");
    XmlObject* nested = tree.Add(group, u"style");
    // The nested sheet ends inside an open comment; the next style element's rules must still be
    // read.
    tree.AppendText(nested, u"rect { stroke: blue } /* unterminated");
    tree.AddStyle(u"rect { fill: navy }");  // later rules override earlier ones
    XmlObject* rect = tree.Add(group, u"rect");
    // Nothing is read before the tree is attached.
    EXPECT_EQ(tree.Lookup(u"rect", u"", u"fill"), u"");
    tree.Attach();
    // The two appended pieces form one run of text, which ElementText returns joined.
    EXPECT_EQ(ElementText(first), u"rect { fill: red }");
    EXPECT_EQ(String(rect, u"stroke"), u"blue");
    // Navy comes from the last style element and overrides the first sheet's red because later
    // rules override earlier ones.
    EXPECT_EQ(String(rect, u"fill"), u"navy");  // the unterminated comment ends its own sheet
    // Rules set by code come after those of the style elements and stay
    // when the tree is attached again.
    Control(tree.Root()).SetStyleSheet(u"rect { fill: lime }");
    // Attaching again reads the style elements anew without dropping the sheet set from code.
    tree.Attach();
    EXPECT_EQ(String(rect, u"fill"), u"lime");
    EXPECT_EQ(String(rect, u"stroke"), u"blue");
}

// --- the style sheet parser --------------------------------------------------

struct Expect {
    // One resolver query and the value it should return; an empty value means nothing is declared
    // for that element, class and property.
    const char16_t* element;
    const char16_t* className;
    const char16_t* property;
    const char16_t* value;
};

struct SheetCase {
    // Shown by SCOPED_TRACE so a failing expectation names its case.
    const char* name;
    std::u16string css;
    std::vector<Expect> expects;
};

// Control characters, a NUL, a lone surrogate, a stray escape and unbalanced
// braces; the comment closes, and the last brace leaves nothing open.
constexpr char16_t kGarbage[] = u"\x01\x02}{{\xFFFF\xD800;:\\\0/**/}}}";

TEST(SvgStyleSheet, ReadsRulesAndSkipsWhatItCannotRead) {
    // Each case is a whole sheet and a list of lookups. The garbage case is built with an explicit
    // length of its array size minus one, so the embedded NUL is kept and only the terminator is
    // dropped.
    const SheetCase cases[] = {
        {"rules and comments",
         u"/* head */ rect { fill: red } /* between */ .warn{fill:orange;stroke:black}"
         u" rect.big { stroke: blue }",
         {{u"rect", u"", u"fill", u"red"},
          {u"rect", u"warn", u"fill", u"orange"},
          {u"circle", u"warn", u"stroke", u"black"},
          {u"rect", u"big", u"stroke", u"blue"},
          {u"rect", u"big", u"fill", u""},  // the element rule is not asked with a class
          {u"circle", u"big", u"stroke", u""},
          {u"rect", u"", u"stroke", u""}}},
        {"selector lists",
         u"rect, circle.big , .note { fill: teal }",
         {{u"rect", u"", u"fill", u"teal"},
          {u"circle", u"big", u"fill", u"teal"},
          {u"line", u"note", u"fill", u"teal"},
          {u"circle", u"", u"fill", u""}}},
        {"later rules override",
         u"rect { fill: red; stroke: blue } rect { fill: green } rect { fill: red; fill: lime }"
         u" .a { fill: red } rect.a { fill: blue } .a { fill: gray }",
         {{u"rect", u"", u"fill", u"lime"},
          {u"rect", u"", u"stroke", u"blue"},
          {u"rect", u"a", u"fill", u"blue"},  // the element's class rule wins however ordered
          {u"circle", u"a", u"fill", u"gray"}}},
        {"names are case-sensitive, properties are not",
         u"RECT { FILL: red } rect { Stroke-Width: 2 }",
         {{u"rect", u"", u"fill", u""},
          {u"RECT", u"", u"fill", u"red"},
          {u"rect", u"", u"stroke-width", u"2"},
          {u"rect", u"", u"STROKE-WIDTH", u"2"}}},
        {"quoted strings",
         u"text { font-family: \"a;b}c\" ; fill: red } rect { fill: blue }",
         {{u"text", u"", u"font-family", u"\"a;b}c\""},
          {u"text", u"", u"fill", u"red"},
          {u"rect", u"", u"fill", u"blue"}}},
        {"unterminated comment",
         u"rect { fill: red } /* never closed .warn { fill: orange }",
         {{u"rect", u"", u"fill", u"red"}, {u"rect", u"warn", u"fill", u""}}},
        {"missing closing brace",
         u"rect { fill: red .warn { fill: orange } circle { fill: blue }",
         {{u"rect", u"", u"fill", u""},
          {u"rect", u"warn", u"fill", u""},
          {u"circle", u"", u"fill", u"blue"}}},
        {"missing opening brace",
         u"rect fill: red } circle { fill: blue }",
         {{u"rect", u"", u"fill", u""}, {u"circle", u"", u"fill", u"blue"}}},
        {"block open at the end",
         u"circle { fill: blue } rect { fill: red",
         {{u"circle", u"", u"fill", u"blue"}, {u"rect", u"", u"fill", u"red"}}},
        {"stray closing braces",
         u"}} rect { fill: red } } } circle { fill: blue }",
         {{u"rect", u"", u"fill", u"red"}, {u"circle", u"", u"fill", u"blue"}}},
        {"empty selectors",
         u"{ fill: red } , { fill: red } rect, { fill: red } circle { fill: blue }",
         {{u"rect", u"", u"fill", u""},
          {u"", u"", u"fill", u""},
          {u"circle", u"", u"fill", u"blue"}}},
        {"selectors it does not read",
         u"g > rect { fill: red } #id { fill: red } rect.a.b { fill: red } * { fill: red }"
         u" rect. { fill: red } .{ fill: red } circle { fill: blue }",
         {{u"rect", u"", u"fill", u""},
          {u"rect", u"a", u"fill", u""},
          {u"rect", u"a.b", u"fill", u""},
          {u"circle", u"", u"fill", u"blue"}}},
        {"nested blocks",
         u"@media print { rect { fill: red } } circle { fill: blue }",
         {{u"rect", u"", u"fill", u""}, {u"circle", u"", u"fill", u"blue"}}},
        {"malformed declarations",
         u"rect { fill; : red; stroke: ; stroke-width: 2 ;; }",
         {{u"rect", u"", u"fill", u""},
          {u"rect", u"", u"stroke", u""},
          {u"rect", u"", u"stroke-width", u"2"}}},
        {"garbage code units",
         std::u16string(kGarbage, std::size(kGarbage) - 1) + u"circle { fill: blue }",
         {{u"circle", u"", u"fill", u"blue"}}},
        {"garbage before a selector",
         u"%% rect { fill: red } circle { fill: blue }",
         {{u"rect", u"", u"fill", u""}, {u"circle", u"", u"fill", u"blue"}}},
        {"empty text", u"", {{u"rect", u"", u"fill", u""}}},
        {"blanks only", u" \t\r\n ", {{u"rect", u"", u"fill", u""}}},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree per case, so rules from one sheet never answer another case's lookups.
        SvgTree tree;
        tree.AddStyle(c.css);
        tree.Attach();
        for (const Expect& e : c.expects) {
            SCOPED_TRACE(Utf8(e.element) + "." + Utf8(e.className) + " " + Utf8(e.property));
            EXPECT_EQ(tree.Lookup(e.element, e.className, e.property), e.value);
        }
    }
}

TEST(SvgStyleSheet, ArbitraryTextNeverDisturbsAnotherSheet) {
    // Text of CSS punctuation, blanks, digits and other code units; without
    // ASCII letters it cannot name "circle" or "fill" itself.
    const std::u16string alphabet = u"{}{}/**/;:.,\"'\\ \n\t@#>019-_\x00e9\xFFFF\xD800\xDC00";
    // A fixed seed draws the same texts on every run, so a failure repeats; the failing text is
    // printed with the assertion.
    std::mt19937 random(20240611);
    SvgTree tree;
    tree.AddStyle(u"circle { fill: blue }");
    tree.Attach();
    SvgDocumentControl& control = Control(tree.Root());
    // 2000 sheets, each between 0 and 79 code units long.
    for (int round = 0; round < 2000; ++round) {
        std::u16string css;
        const std::size_t length = random() % 80;
        for (std::size_t i = 0; i < length; ++i)
            css.push_back(alphabet[random() % alphabet.size()]);
        // Each call replaces the previous code-set sheet, so only one random sheet is present at a
        // time beside the style element's sheet.
        control.SetStyleSheet(css);
        // ASSERT stops at the first text that disturbs the circle rule, leaving that text as the
        // last message.
        ASSERT_EQ(tree.Lookup(u"circle", u"", u"fill"), u"blue") << Utf8(css);
        // The result is ignored; the lookup uses digit names the random sheet might declare and
        // only has to complete without failing.
        tree.Lookup(u"1", u"0", u"9");
    }
}

// --- text, unknown elements, the document --------------------------------------

TEST(SvgText, TextArrivingInPiecesIsJoined) {
    SvgTree tree;
    // The x value is set on the start tag, before any text, to show that character data leaves the
    // attributes alone.
    XmlObject* text = tree.Add(tree.Root(), u"text", {{u"x", u"1"}});
    ASSERT_NE(text, nullptr);
    tree.AppendText(text, u"Hello, ");
    tree.AppendText(text, u"world");
    // An empty piece still takes the append path and must add nothing to the run.
    tree.AppendText(text, u"");
    tree.Attach();
    EXPECT_EQ(ElementText(text), u"Hello, world");
    // One number in a list attribute reads as a one-item list.
    EXPECT_EQ(List(text, u"x"), std::vector{SvgLength(1)});
}

TEST(SvgModule, ElementsNoClassDescribesAreCapturedWhole) {
    struct Case {
        const char16_t* uri;
        const char16_t* prefix;
        const char16_t* localName;
    };
    // Three captures: a name in another namespace, an SVG name with no class, and svg, which has a
    // factory yet is still captured when it appears as a child of a group.
    for (const Case& c : {Case{kOtherUri, u"o", u"widget"}, Case{kSvgUri, u"svg", u"foreignObject"},
                          Case{kSvgUri, u"svg", u"svg"}}) {
        SCOPED_TRACE(Utf8(c.localName));
        SvgTree tree;
        XmlObject* group = tree.Add(tree.Root(), u"g");
        XmlObject* before = tree.Add(group, u"rect");
        // The attribute on the captured element has to end up on the captured copy, checked
        // through getAttribute below.
        XmlObject* made = tree.Add(group, c.localName, {{u"size", u"2"}}, c.uri, c.prefix);
        auto* any = dynamic_cast<XmlAnyElement*>(made);
        ASSERT_NE(any, nullptr);
        // Depth 1 means the captured element's own start tag is still open.
        EXPECT_EQ(any->GetDepth(), 1);
        // The rest of the element goes to the capture, as the loader would
        // send it.
        const std::u16string prefix(c.prefix);
        // The nested start tag, text and end tag go to the capture as the loader would send them;
        // the depth returns to 1 once the nested element closes.
        any->StartElement(c.uri, u"part", prefix + u":part", MakeAttributes({}).Get());
        any->Characters(u"inside");
        any->EndElement(c.uri, u"part", prefix + u":part");
        EXPECT_EQ(any->GetDepth(), 1);
        // Closing the captured element itself brings the depth to 0, which is when its captured
        // document is complete.
        any->EndElement(c.uri, c.localName, prefix + u":" + c.localName);
        EXPECT_EQ(any->GetDepth(), 0);
        ASSERT_NE(any->GetCapturedDocument(), nullptr);
        ComPtr<platform::xml::IXMLDOMElement> root;
        ASSERT_TRUE(platform::com::Succeeded(any->GetCapturedDocument()->getDocumentElement(root)));
        ASSERT_TRUE(root);
        std::u16string tag;
        root->getTagName(&tag);
        // The captured element keeps its prefixed tag name, the text of its descendants and its
        // attributes.
        EXPECT_EQ(tag, prefix + u":" + c.localName);
        std::u16string content;
        root->getText(&content);
        EXPECT_EQ(content, u"inside");
        std::optional<std::u16string> size;
        root->getAttribute(u"size", &size);
        EXPECT_EQ(size, u"2");

        // The circle is added after the capture has closed, so the group holds the rect, the
        // captured element and the circle in that order.
        XmlObject* after = tree.Add(group, u"circle");
        tree.Attach();
        EXPECT_EQ(Children(group), (std::vector<XmlObject*>{before, made, after}));
        EXPECT_EQ(made->GetParent(), group);
    }
}

TEST(SvgDocument, IsTheDocumentOfItsTreeAndKeepsItsPrefixes) {
    SvgTree tree;
    // The group's start tag both declares the prefix o and sets fill; the declaration must not
    // become a member value.
    XmlObject* group =
        tree.Add(tree.Root(), u"g", {{u"", u"urn:other", u"xmlns:o"}, {u"fill", u"red"}});
    XmlObject* rect = tree.Add(group, u"rect", {{u"", u"urn:other", u"xmlns:o"}});
    ASSERT_TRUE(group && rect);
    tree.Attach();
    // The root is its own document, and every element below it reports the root as document and
    // shares its style resolver.
    EXPECT_EQ(tree.Root()->GetDocument(), tree.Root());
    EXPECT_EQ(rect->GetDocument(), tree.Root());
    EXPECT_NE(tree.Root()->GetStyleResolver(), nullptr);
    EXPECT_EQ(rect->GetStyleResolver(), tree.Root()->GetStyleResolver());
    EXPECT_EQ(String(group, u"fill"), u"red");  // the declaration is no attribute

    // Prefix declarations from anywhere in the tree are collected into one map held by the
    // document; a group reports none of its own.
    NamespacePrefixMap* prefixes = tree.Root()->GetNamespacePrefixes();
    ASSERT_NE(prefixes, nullptr);
    EXPECT_EQ(*prefixes, (NamespacePrefixMap{{u"o", u"urn:other"}}));
    EXPECT_EQ(group->GetNamespacePrefixes(), nullptr);
    // A prefix bound again below to another URI: the map keeps the first,
    // and the other URI takes a numbered prefix.
    EXPECT_NE(tree.Add(group, u"circle", {{u"", u"urn:elsewhere", u"xmlns:o"}}), nullptr);
    EXPECT_EQ(*prefixes, (NamespacePrefixMap{{u"o", u"urn:other"}, {u"o1", u"urn:elsewhere"}}));
}

TEST(SvgDocument, CountsTheDocumentSizeAgainstItsLimit) {
    SvgTree tree;
    tree.Attach();
    XmlObject* root = tree.Root();
    SvgDocumentControl& control = Control(root);
    // "Max Document Size" is off in the tests: no limit to start with.
    EXPECT_EQ(control.GetMaxDocumentSize(), 0u);
    EXPECT_EQ(control.GetDocumentSize(), 0u);
    // Each addition fits in 32 bits but their sum does not; a total of 8000000000 shows the count
    // is kept in a wider type.
    root->AddDocumentSize(4000000000u);
    root->AddDocumentSize(4000000000u);  // the total does not wrap
    EXPECT_EQ(control.GetDocumentSize(), 8000000000u);

    SvgTree limited;
    XmlObject* document = limited.Root();
    // The limit is set before anything is counted and must read back unchanged.
    Control(document).SetMaxDocumentSize(3500);
    EXPECT_EQ(Control(document).GetMaxDocumentSize(), 3500u);
    document->AddDocumentSize(3000);
    // Reaching the limit exactly is accepted; only passing it throws.
    document->AddDocumentSize(500);  // up to the limit is allowed
    EXPECT_EQ(Control(document).GetDocumentSize(), 3500u);
    // The listener records every message reported while it is in scope, so it can be compared
    // after the exception.
    ScopedListener listener(new RecordingListener);
    try {
        // One byte past the limit throws an ECoreException whose message names the limit.
        document->AddDocumentSize(1);
        FAIL() << "the limit was passed";
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText(), u"Document is too large (more than 3500 bytes).");
    }
    // The same text reaches the listener exactly once, so the limit failure is both thrown and
    // reported.
    EXPECT_EQ(listener->messages, (std::vector<RecordingListener::Message>{
                                      {1, u"Document is too large (more than 3500 bytes)."}}));
    // The total counted so far is still above the limit, so even adding zero throws.
    EXPECT_THROW(document->AddDocumentSize(0), ECoreException);  // still above
}

}  // namespace
