// What a load does with attribute values a member cannot take: the member
// stays as it was, the class's fallback keeps the attribute as written (or,
// without one, it is dropped), one warning names it; and an attribute binds
// only to a description of its own namespace. Through real loads and saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectModelFixture.h"
#include "RecordingListener.h"
#include "xml/model/XmlAttributeBinder.h"

using namespace fixture;

namespace values {

XmlNamespace& Ns() {
    static XmlNamespace ns(u"v", u"urn:corekit:test:values");
    return ns;
}

// A member class of its own: takes only even integers, and refuses other
// texts the way typed members do.
class Even : public XmlAttribute {
public:
    const ObjectTypeInfo& GetTypeInfo() const override { return AttributeClassTypeInfo<Even>(); }
    void SetOwner(XmlObject* owner) override { owner_ = owner; }
    void CopyFrom(const XmlAttribute& source, bool) override {
        const auto& other = dynamic_cast<const Even&>(source);
        value_ = other.value_;
        set_ = other.set_;
    }
    bool IsSet() const override { return set_; }
    void Reset() override { set_ = false; }
    void SetFromText(ValueText& record) {
        std::int32_t parsed = 0;
        if (!AttributeValue::Parse(record.text, parsed) || parsed % 2 != 0) {
            record.refusedType = u"even number";
            return;
        }
        value_ = parsed;
        set_ = true;
    }
    void ToText(ValueText& record) const { AttributeValue::Format(value_, record.text); }
    std::int32_t Get() const { return value_; }

private:
    std::int32_t value_ = 0;
    bool set_ = false;
};

class Pair : public XmlObject {
    COREKIT_XML_CLASS(Pair, XmlObject)
public:
    Even even;
    XmlOtherAttributes others;
};

}  // namespace values

COREKIT_DESCRIBE_XML_ELEMENT(values::Pair, values::Ns(), u"pair") {
    c.Attribute(&Pair::even, u"even");
    c.OtherAttributes(&Pair::others);
}

namespace {

using Message = RecordingListener::Message;

const std::u16string kNs = u"xmlns='urn:corekit:test'";

std::u16string Save(XmlObject& root) {
    System::String text;
    root.SaveToString(text, 0);
    return std::u16string(text.View());
}

// The member's value as its binder writes it; "unset" when it is not set.
std::string ValueOf(const XmlAttribute* member) {
    if (!member)
        return "no member";
    if (!member->IsSet())
        return "unset";
    std::u16string text;
    ValueText record{1, kValueTextProduce, text};
    member->GetAttributeInfo().GetBinder()->ToText(*member, record);
    return Utf8(text);
}

std::size_t Occurrences(const std::u16string& text, const std::u16string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The messages received, with their kind, readable in a failure. The
// column of a position is the reader's (where it is in the start tag) and
// reads "_".
std::vector<std::string> Warnings(const RecordingListener& listener) {
    std::vector<std::string> texts;
    for (const Message& message : listener.messages) {
        std::string text = std::to_string(message.kind) + " " + Utf8(message.text);
        const std::size_t comma = text.find(',');
        const std::size_t close = text.find("):");
        if (comma != std::string::npos && close != std::string::npos && comma < close)
            text.replace(comma + 1, close - comma - 1, "_");
        texts.push_back(text);
    }
    return texts;
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// A value a member of every value type meets in a document: whether it is
// taken (and as what), or kept as written with a warning that names the
// expected type.
TEST(ValueIntegrity, AValueIsTakenWhollyOrKeptAsWrittenWithAWarning) {
    const struct {
        const char* attribute;
        const char* text;
        const char* value;  // the member's value as written back; null: unset, kept as written
        const char* type;   // the type the warning names when the value is kept
    } cases[] = {
        // int32: decimal or hexadecimal, nothing around it but XML white space
        {"count", "12", "12", nullptr},
        {"count", " \t12\n", "12", nullptr},
        {"count", "+7", "7", nullptr},
        {"count", "0x1A", "26", nullptr},
        {"count", "0XfF", "255", nullptr},
        {"count", "0xFFFFFFFF", "-1", nullptr},
        {"count", "-2147483648", "-2147483648", nullptr},
        {"count", "abc", nullptr, "integer"},
        {"count", "1,5", nullptr, "integer"},
        {"count", "12px", nullptr, "integer"},
        {"count", "1.0", nullptr, "integer"},
        {"count", "", nullptr, "integer"},
        {"count", "1 2", nullptr, "integer"},
        {"count", "2147483648", nullptr, "integer"},
        {"count", "0x100000000", nullptr, "integer"},
        {"count", "0x", nullptr, "integer"},
        {"count", "0xZZ", nullptr, "integer"},
        {"count", "-0x1A", nullptr, "integer"},
        // int64: decimal only
        {"total", "-9223372036854775808", "-9223372036854775808", nullptr},
        {"total", "9223372036854775807", "9223372036854775807", nullptr},
        {"total", "9223372036854775808", nullptr, "integer"},
        {"total", "0x1A", nullptr, "integer"},
        // bool: "true" and "false" only
        {"on", "true", "true", nullptr},
        {"on", " false ", "false", nullptr},
        {"on", "TRUE", nullptr, "boolean"},
        {"on", "1", nullptr, "boolean"},
        // double: decimal numbers within range; tiny ones round
        {"level", "-0.5", "-0.5", nullptr},
        {"level", ".5", "0.5", nullptr},
        {"level", "1.5e3", "1500", nullptr},
        {"level", "+2E-2", "0.02", nullptr},
        {"level", "1e-400", "0", nullptr},
        {"level", "1e999", nullptr, "number"},
        {"level", "-1e999", nullptr, "number"},
        {"level", "inf", nullptr, "number"},
        {"level", "NaN", nullptr, "number"},
        {"level", "0x1p3", nullptr, "number"},
        {"level", "1e", nullptr, "number"},
        {"level", "50%", nullptr, "number"},
        {"level", "1mm", nullptr, "number"},
        {"level", "auto", nullptr, "number"},
        {"level", ".", nullptr, "number"},
        // float: the same, within the float's range
        {"gain", "0.1", "0.1", nullptr},
        {"gain", "3e38", "3e+38", nullptr},
        {"gain", "1e39", nullptr, "number"},
        // strings take everything
        {"label", " any text, 1,5 ", " any text, 1,5 ", nullptr},
        {"label", "", "", nullptr},
        // a member of an attribute group is kept by the element's fallback
        {"weight", "5", "5", nullptr},
        {"weight", "heavy", nullptr, "integer"},
    };
    for (const auto& c : cases) {
        const std::u16string name = Wide(c.attribute);
        const std::u16string text = Wide(c.text);
        const std::string label = std::string(c.attribute) + "='" + c.text + "'";
        ScopedListener listener(new RecordingListener);
        SmartPtr<Gauge> gauge = new Gauge;
        gauge->LoadFromString((u"<gauge " + kNs + u" " + name + u"='" + text + u"'/>").c_str(),
                              nullptr, 0);
        const XmlAttribute* member = FindAttributeByName(gauge.Get(), name);
        const std::u16string saved = Save(*gauge);
        if (c.value) {
            EXPECT_EQ(ValueOf(member), c.value) << label;
            EXPECT_TRUE(gauge->others.GetEntries().empty()) << label;
            EXPECT_EQ(Occurrences(saved, u" " + name + u"=\"" + Wide(c.value) + u"\""), 1u)
                << label << ": " << Utf8(saved);
            EXPECT_EQ(Warnings(*listener), std::vector<std::string>{}) << label;
            continue;
        }
        EXPECT_EQ(ValueOf(member), "unset") << label;
        ASSERT_NE(gauge->others.Find(kTestUri, name), nullptr) << label;
        EXPECT_EQ(*gauge->others.Find(kTestUri, name), text) << label;
        EXPECT_EQ(Occurrences(saved, u" " + name + u"=\"" + text + u"\""), 1u)
            << label << ": " << Utf8(saved);
        EXPECT_EQ(Occurrences(saved, u" " + name + u"="), 1u) << label << ": " << Utf8(saved);
        const std::string warning = "2 #text (1,_):Value '" + std::string(c.text) +
                                    "' of attribute '" + c.attribute + "' is not a valid " +
                                    c.type + "; it is kept as written.";
        EXPECT_EQ(Warnings(*listener), (std::vector<std::string>{warning})) << label;
    }
}

TEST(ValueIntegrity, AClassWithoutFallbackWarnsAndDropsTheValue) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Gauge> gauge = new Gauge;
    gauge->LoadFromString((u"<gauge " + kNs +
                           u">\n<box depth='7' ratio='2,5' visible='yes' big='1e3'/>"
                           u"<small size='1e3' name='n'/></gauge>")
                              .c_str(),
                          nullptr, 0);
    ASSERT_EQ(gauge->children.size(), 2u);
    auto* box = dynamic_cast<Box*>(gauge->children[0].Get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->depth.GetValue(), 7);
    EXPECT_FALSE(box->ratio.IsSet());
    EXPECT_FALSE(box->visible.IsSet());
    EXPECT_FALSE(box->big.IsSet());
    auto* small = dynamic_cast<Small*>(gauge->children[1].Get());
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->size.IsSet());
    EXPECT_EQ(small->size.GetValue(), 10);  // the default, not 1 or 1000
    // (A box has a text member, so it is written as its text alone.)
    EXPECT_EQ(Save(*gauge),
              u"<t:gauge xmlns:t=\"urn:corekit:test\"><t:small name=\"n\"/></t:gauge>");
    const std::string line2 = "2 #text (2,_):";
    EXPECT_EQ(
        Warnings(*listener),
        (std::vector<std::string>{
            line2 + "Value '2,5' of attribute 'ratio' is not a valid number; it is dropped.",
            line2 + "Value 'yes' of attribute 'visible' is not a valid boolean; it is dropped.",
            line2 + "Value '1e3' of attribute 'big' is not a valid integer; it is dropped.",
            line2 + "Value '1e3' of attribute 'size' is not a valid integer; it is dropped."}));
}

TEST(ValueIntegrity, AMemberClassOfAModulesOwnRefusesTheSameWay) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<values::Pair> pair = new values::Pair;
    pair->LoadFromString(u"<v:pair xmlns:v='urn:corekit:test:values' even='3'/>", nullptr, 0);
    EXPECT_FALSE(pair->even.IsSet());
    EXPECT_EQ(Save(*pair), u"<v:pair xmlns:v=\"urn:corekit:test:values\" even=\"3\"/>");
    EXPECT_EQ(Warnings(*listener),
              (std::vector<std::string>{"2 #text (1,_):Value '3' of attribute 'even' is not a "
                                        "valid even number; it is kept as written."}));
    pair->LoadFromString(u"<v:pair xmlns:v='urn:corekit:test:values' even='4'/>", nullptr, 0);
    EXPECT_EQ(pair->even.Get(), 4);
}

TEST(ValueIntegrity, AWarningQuotesALongValueCutAndTheNameAsWritten) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Gauge> gauge = new Gauge;
    const std::u16string longValue(200, u'7');
    gauge->LoadFromString(
        (u"<t:gauge xmlns:t='urn:corekit:test' t:level='" + longValue + u"x'/>").c_str(), nullptr,
        0);
    EXPECT_FALSE(gauge->level.IsSet());
    EXPECT_EQ(Warnings(*listener),
              (std::vector<std::string>{
                  "2 #text (1,_):Value '" + std::string(77, '7') +
                  "...' of attribute 't:level' is not a valid number; it is kept as written."}));
    // Kept whole, with the name it was written with.
    EXPECT_NE(Save(*gauge).find(u"t:level=\"" + longValue + u"x\""), std::u16string::npos);
}

// A member set by code after a load kept its refused text writes the
// attribute; the kept text is not written beside it, and comes back when
// the member is unset again. Only a true duplicate is left out.
TEST(ValueIntegrity, ASetMemberIsWrittenInsteadOfTheTextKeptForIt) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Gauge> gauge = new Gauge;
    gauge->LoadFromString((u"<gauge " + kNs + u" count='abc' weight='heavy'/>").c_str(), nullptr,
                          0);
    ASSERT_EQ(gauge->others.GetEntries().size(), 2u);
    const std::u16string asLoaded = Save(*gauge);
    EXPECT_EQ(Occurrences(asLoaded, u" count=\"abc\""), 1u) << Utf8(asLoaded);
    EXPECT_EQ(Occurrences(asLoaded, u" weight=\"heavy\""), 1u) << Utf8(asLoaded);

    gauge->count.SetValue(5);
    gauge->paint->weight.SetValue(3);
    const std::u16string changed = Save(*gauge);
    EXPECT_EQ(Occurrences(changed, u"count="), 1u) << Utf8(changed);
    EXPECT_EQ(Occurrences(changed, u" count=\"5\""), 1u) << Utf8(changed);
    EXPECT_EQ(Occurrences(changed, u"weight="), 1u) << Utf8(changed);
    EXPECT_EQ(Occurrences(changed, u" weight=\"3\""), 1u) << Utf8(changed);
    EXPECT_EQ(gauge->others.GetEntries().size(), 2u);  // still kept

    gauge->count.Reset();
    gauge->paint->weight.Reset();
    EXPECT_EQ(Save(*gauge), asLoaded);

    // An attribute written with the element's own prefix is another
    // attribute for XML, though the member would take it: both stay.
    SmartPtr<Gauge> both = new Gauge;
    both->LoadFromString(
        (u"<gauge " + kNs + u" xmlns:t='urn:corekit:test' count='5' t:count='abc'/>").c_str(),
        nullptr, 0);
    EXPECT_EQ(both->count.GetValue(), 5);
    const std::u16string saved = Save(*both);
    EXPECT_EQ(Occurrences(saved, u" count=\"5\""), 1u) << Utf8(saved);
    EXPECT_EQ(Occurrences(saved, u" t:count=\"abc\""), 1u) << Utf8(saved);
}

// An attribute of another namespace never binds to a description without
// one, in the class or in its groups: both attributes keep their values and
// are written back.
TEST(ValueIntegrity, AnAttributeBindsOnlyToADescriptionOfItsOwnNamespace) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Gauge> gauge = new Gauge;
    gauge->LoadFromString((u"<gauge " + kNs +
                           u" xmlns:x='urn:x' x:count='2' count='1' xml:id='a' x:weight='w'"
                           u" weight='4' x:label='other'/>")
                              .c_str(),
                          nullptr, 0);
    EXPECT_EQ(Warnings(*listener), std::vector<std::string>{});
    EXPECT_EQ(gauge->count.GetValue(), 1);
    EXPECT_FALSE(gauge->id.IsSet());
    EXPECT_EQ(gauge->paint->weight.GetValue(), 4);
    EXPECT_FALSE(gauge->label.IsSet());
    const auto& kept = gauge->others.GetEntries();
    std::vector<std::string> names;
    for (const auto& entry : kept)
        names.push_back(Utf8(entry.qualifiedName) + "=" + Utf8(entry.value));
    EXPECT_EQ(names,
              (std::vector<std::string>{"x:count=2", "xml:id=a", "x:weight=w", "x:label=other"}));
    const std::u16string saved = Save(*gauge);
    for (const char16_t* part : {u" count=\"1\"", u" x:count=\"2\"", u" xml:id=\"a\"",
                                 u" weight=\"4\"", u" x:weight=\"w\"", u" x:label=\"other\""})
        EXPECT_EQ(Occurrences(saved, part), 1u) << Utf8(part) << " in " << Utf8(saved);
    EXPECT_EQ(Occurrences(saved, u" id="), 0u) << Utf8(saved);
    EXPECT_EQ(Occurrences(saved, u" label="), 0u) << Utf8(saved);

    // Saved and loaded again, the document stays the same.
    SmartPtr<Gauge> again = new Gauge;
    again->LoadFromString(saved.c_str(), nullptr, 0);
    EXPECT_EQ(Save(*again), saved);
}

}  // namespace
