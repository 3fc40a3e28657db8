// Typed attributes: parsing, text forms, set state, inheritance with its
// caches, defaults, Reset and CopyFrom.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ObjectModelFixture.h"
#include "RecordingListener.h"
#include "services/ECoreException.h"

using namespace fixture;

namespace {

template <class A>
void Parse(A& member, std::u16string text, std::uint32_t mode = kValueTextReplace) {
    ValueText record{1, mode, text};
    member.SetFromText(record);
}

template <class A>
std::u16string Text(const A& member) {
    std::u16string text;
    ValueText record{1, kValueTextProduce, text};
    member.ToText(record);
    return text;
}

// A text is taken only when all of it is one value of the type; otherwise
// the member keeps what it had and the record names the type expected.
template <class A>
void ExpectRefused(A& member, const char16_t* text, const char16_t* type) {
    std::u16string copy(text);
    ValueText record{1, kValueTextReplace, copy};
    member.SetFromText(record);
    ASSERT_NE(record.refusedType, nullptr) << Utf8(text);
    EXPECT_EQ(std::u16string(record.refusedType), type) << Utf8(text);
}

TEST(TypedAttribute, IntegersAreTakenOnlyWholeAndWithinRange) {
    const struct {
        const char16_t* text;
        std::int32_t expected;
    } taken[] = {
        {u"42", 42},
        {u"+8", 8},
        {u" \t-17\r\n", -17},  // XML white space around the value
        {u"0x1A", 26},
        {u"0X1a", 26},
        {u"0xFFFFFFFF", -1},  // the bit pattern
        {u"0x00000000001", 1},
        {u"2147483647", std::numeric_limits<std::int32_t>::max()},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {u"007", 7},
    };
    for (const auto& c : taken) {
        TXmlNonInheritableAttribute<std::int32_t> member;
        std::u16string text(c.text);
        ValueText record{1, kValueTextReplace, text};
        member.SetFromText(record);
        EXPECT_EQ(record.refusedType, nullptr) << Utf8(c.text);
        EXPECT_TRUE(member.IsSet()) << Utf8(c.text);
        EXPECT_EQ(member.GetValue(), c.expected) << Utf8(c.text);
    }
    for (const char16_t* text : {u"",
                                 u" ",
                                 u"abc",
                                 u"  -17xyz",
                                 u"1,5",
                                 u"12px",
                                 u"1.0",
                                 u"1e3",
                                 u"1 2",
                                 u"+",
                                 u"-",
                                 u"--1",
                                 u"0x",
                                 u"0xZZ",
                                 u"0x 1f",
                                 u"0x-1",
                                 u"0x0x1A",
                                 u"-0x1A",
                                 u"0x123456789",
                                 u"2147483648",
                                 u"-2147483649",
                                 u"99999999999999999999",
                                 u"\u00a012",
                                 u"\u0661"}) {
        TXmlNonInheritableAttribute<std::int32_t> member;
        ExpectRefused(member, text, u"integer");
        EXPECT_FALSE(member.IsSet()) << Utf8(text);
        TXmlNonInheritableAttribute<std::int32_t> set(5);
        ExpectRefused(set, text, u"integer");
        EXPECT_EQ(set.GetValue(), 5) << Utf8(text);
    }
    TXmlNonInheritableAttribute<std::int64_t> wide;
    ExpectRefused(wide, u"0x1A", u"integer");  // decimal only
    EXPECT_FALSE(wide.IsSet());
    Parse(wide, u"-9223372036854775808");
    EXPECT_EQ(wide.GetValue(), std::numeric_limits<std::int64_t>::min());
    Parse(wide, u"123456789012345");
    EXPECT_EQ(wide.GetValue(), 123456789012345);
    ExpectRefused(wide, u"9223372036854775808", u"integer");
    ExpectRefused(wide, u"12.0", u"integer");
    EXPECT_EQ(wide.GetValue(), 123456789012345);
}

TEST(TypedAttribute, BooleansAcceptExactlyTrueAndFalse) {
    TXmlNonInheritableAttribute<bool> member;
    ExpectRefused(member, u"TRUE", u"boolean");
    EXPECT_FALSE(member.IsSet());
    Parse(member, u"false");
    EXPECT_TRUE(member.IsSet());
    EXPECT_FALSE(member.GetValue());
    ExpectRefused(member, u"yes", u"boolean");  // keeps false and set
    EXPECT_TRUE(member.IsSet());
    EXPECT_FALSE(member.GetValue());
    Parse(member, u" true\n");
    EXPECT_TRUE(member.GetValue());
    EXPECT_EQ(Text(member), u"true");
    for (const char16_t* text : {u"", u"1", u"0", u"True", u"tru", u"true false"})
        ExpectRefused(member, text, u"boolean");
    EXPECT_TRUE(member.GetValue());
}

TEST(TypedAttribute, FloatingPointTextsRoundTrip) {
    TXmlNonInheritableAttribute<double> d;
    Parse(d, u" 2.5e3\t");
    EXPECT_EQ(d.GetValue(), 2500.0);
    for (double value : {0.1, -1e300, 3.141592653589793, 1e-310}) {
        TXmlNonInheritableAttribute<double> source(value);
        TXmlNonInheritableAttribute<double> back;
        Parse(back, Text(source));
        EXPECT_EQ(back.GetValue(), value) << Utf8(Text(source));
    }
    TXmlNonInheritableAttribute<float> f;
    ExpectRefused(f, u"1e60", u"number");  // beyond float range
    EXPECT_FALSE(f.IsSet());
    Parse(f, u"0.1");
    EXPECT_EQ(f.GetValue(), 0.1f);
    TXmlNonInheritableAttribute<float> back;
    Parse(back, Text(f));
    EXPECT_EQ(back.GetValue(), 0.1f);
    // Too small for the type: rounded as strtof rounds it, not refused.
    Parse(f, u"1e-50");
    EXPECT_EQ(f.GetValue(), 0.0f);
}

TEST(TypedAttribute, FloatingPointTextsThatAreNotOneFiniteNumberAreRefused) {
    for (const char16_t* text :
         {u"",    u" ",    u"x",   u" 2.5e3 tail", u"1,5",    u"12px",  u"50%",     u"1e",
          u"1e+", u"1-2",  u"-",   u"+",           u".",      u"-.",    u"e5",      u"1..2",
          u"--1", u"+-1",  u"1 2", u"0x10",        u"0x1p3",  u"inf",   u"-inf",    u"Infinity",
          u"nan", u"-nan", u"NaN", u"1e400",       u"-1e400", u"1e999", u"1\u00a0", u"\u0661"}) {
        TXmlNonInheritableAttribute<double> d(7.0);
        ExpectRefused(d, text, u"number");
        EXPECT_EQ(d.GetValue(), 7.0) << Utf8(text);
        TXmlAttribute<float> f;
        ExpectRefused(f, text, u"number");
        EXPECT_FALSE(f.IsSet()) << Utf8(text);
    }
    for (const char16_t* text : {u"1e39", u"-3.5e38", u"1e308"}) {
        TXmlNonInheritableAttribute<float> f(7.0f);
        ExpectRefused(f, text, u"number");
        EXPECT_EQ(f.GetValue(), 7.0f) << Utf8(text);
    }
    // 1e308 is a double.
    TXmlNonInheritableAttribute<double> d;
    Parse(d, u"1e308");
    EXPECT_EQ(d.GetValue(), 1e308);
}

// Plain decimals take a quicker road than the C library; every decimal
// number must still read as strtod reads it.
TEST(TypedAttribute, FloatingPointTextsReadAsTheCLibraryReadsThem) {
    const char* const texts[] = {
        "12", "-0.5", ".5", "5.", "1e3", "1E-3", "+4", " 7", "1e-400", "4.9e-324", "2e-324", "0.1",
        "123456789012345678901234567890", "1e+5",
        // at the edges of exact integers and powers of ten
        "-0", "-0.0", "0.", "1.50", "9007199254740991", "9007199254740993", "900719925474099.3",
        "0.9007199254740993", "16777215", "16777217", "1677721.7", "0.0000000000000000000001",
        "0.00000000000000000000001", "1.0000000001", "1.00000000001", "12345678901234567890",
        "0.1234567890123456789",
        // longer than the quick road's buffer
        ("0.00000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000012345"),
        "3.4028235e38", "1.17549435e-38"};
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    // And decimals of every length and every position of the point.
    std::uint64_t seed = 12345;
    for (int n = 0; n < 4000; ++n) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const int digits = 1 + static_cast<int>((seed >> 33) % 20);
        const int point = static_cast<int>((seed >> 40) % (digits + 2)) - 1;
        std::string text = (seed >> 62) & 1 ? "-" : "";
        std::uint64_t more = seed;
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                text += '.';
            more = more * 6364136223846793005u + 1;
            text += static_cast<char>('0' + (more >> 59) % 10);
        }
        all.push_back(text);
    }
    for (const std::string& text : all) {
        const std::u16string wide(text.begin(), text.end());
        TXmlNonInheritableAttribute<double> d;
        Parse(d, wide);
        ASSERT_TRUE(d.IsSet()) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(d.GetValue()),
                  std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)))
            << text;
        TXmlNonInheritableAttribute<float> f;
        Parse(f, wide);
        ASSERT_TRUE(f.IsSet()) << text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f.GetValue()),
                  std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)))
            << text;
    }
}

// Short decimals are written from an integer; every value must still be
// written exactly as std::to_chars writes it (the shortest text that reads
// back), at the edges of the quick road and off it.
TEST(TypedAttribute, FloatingPointValuesAreWrittenAsToCharsWritesThem) {
    std::vector<double> values = {0.0,     -0.0,    1e-7,     99999.99,  99999.995, 100000.0,
                                  -100000, 1e5 - 1, 12345.67, 0.1 + 0.2, 2.675,     1.005,
                                  0.005,   -0.015,  7.25,     1e300,     5e-324,    -1e-300};
    for (int k = -30000; k <= 30000; k += 7)
        values.push_back(k / 100.0);
    for (int k = -3000; k <= 3000; k += 3)
        values.push_back(k / 10.0 + 0.001);
    values.push_back(std::numeric_limits<double>::infinity());
    values.push_back(std::nan(""));
    for (double value : values) {
        char expected[64];
        const auto end = std::to_chars(expected, expected + sizeof expected, value).ptr;
        TXmlNonInheritableAttribute<double> d(value);
        EXPECT_EQ(Utf8(Text(d)), std::string(expected, end)) << value;

        const auto narrow = static_cast<float>(value);
        const auto endFloat = std::to_chars(expected, expected + sizeof expected, narrow).ptr;
        TXmlNonInheritableAttribute<float> f(narrow);
        EXPECT_EQ(Utf8(Text(f)), std::string(expected, endFloat)) << narrow;
    }
}

TEST(TypedAttribute, StringsAppendOnlyWhenSetAndInAppendMode) {
    TXmlNonInheritableAttribute<WideString> member;
    Parse(member, u"b", kValueTextAppend);  // unset: replaces
    EXPECT_EQ(member.GetValue(), u"b");
    TXmlAttribute<WideString> set(u"a");
    Parse(set, u"b", kValueTextAppend);
    EXPECT_EQ(set.GetValue(), u"ab");
    Parse(set, u"b", kValueTextReplace);
    EXPECT_EQ(set.GetValue(), u"b");
    TextAttribute text;
    Parse(text, u"x");
    Parse(text, u"y", kValueTextAppend);
    EXPECT_EQ(text.GetText(), u"xy");
}

TEST(TypedAttribute, AMemberOutsideATreeCannotFindItsDescription) {
    ScopedListener listener(new RecordingListener);
    Box box;  // never attached
    try {
        box.depth.GetValue();
        FAIL() << "no error";
    } catch (const ECoreException& e) {
        EXPECT_EQ(Utf8(e.GetMessageText()),
                  "Internal error (Can't get XML attribute info because element is not "
                  "initialized).");
    }
    // A set member needs no description.
    box.depth.SetValue(3);
    EXPECT_EQ(box.depth.GetValue(), 3);
}

// root Box > child Box > grandchild Leaf
struct Tree {
    SmartPtr<Box> root = new Box;
    Box* child = new Box;
    Leaf* leaf = new Leaf;
    Tree() {
        root->children.Append(SmartPtr<XmlObject>(child));
        child->children.Append(SmartPtr<XmlObject>(leaf));
        root->SetParent(nullptr);
    }
};

TEST(TypedAttribute, InheritedValuesComeFromTheParentThenTheDefault) {
    Tree tree;
    // Nothing set: the default of Node's "size".
    EXPECT_FALSE(tree.child->size.IsSet());
    EXPECT_TRUE(tree.child->size.HasInheritedValue());
    EXPECT_EQ(tree.child->size.GetValue(), 10);
    // Leaf's "size" has no default but inherits by id from the Box above.
    EXPECT_EQ(tree.leaf->size.GetValue(), 10);

    Tree fresh;
    fresh.root->size.SetValue(5);
    EXPECT_EQ(fresh.leaf->size.GetValue(), 5);
    EXPECT_EQ(fresh.child->size.GetValue(), 5);
    // A parent's value wins over the member's own default; after Reset the
    // default applies.
    fresh.child->size.Reset();
    EXPECT_EQ(fresh.child->size.GetValue(), 10);
    EXPECT_TRUE(fresh.child->size.HasInheritedValue());
}

TEST(TypedAttribute, WithoutSourceOrDefaultTheValueIsZero) {
    Tree tree;
    EXPECT_FALSE(tree.child->depth.HasInheritedValue());
    EXPECT_TRUE(tree.child->depth.IsUnspecified());
    EXPECT_EQ(tree.child->depth.GetValue(), 0);
    EXPECT_EQ(tree.root->name.GetValue(), u"");
}

TEST(TypedAttribute, LaterChangesOfAncestorValuesAreSeenWithoutAttachingAgain) {
    Tree tree;
    EXPECT_EQ(tree.leaf->size.GetValue(), 10);  // cached: the default, past the unset ancestors
    tree.root->size.SetValue(7);
    EXPECT_EQ(tree.leaf->size.GetValue(), 7);
    EXPECT_EQ(tree.child->size.GetValue(), 7);
    // The intermediate ancestor that the leaf's cached link passed over.
    tree.child->size.SetValue(5);
    EXPECT_EQ(tree.leaf->size.GetValue(), 5);
    Parse(tree.child->size, u"6");
    EXPECT_EQ(tree.leaf->size.GetValue(), 6);
    // Unset again by copying an unset member: the root supplies the value.
    Box unset;
    unset.SetParent(nullptr);
    tree.child->size.CopyFrom(unset.size, false);
    EXPECT_FALSE(tree.child->size.IsSet());
    EXPECT_EQ(tree.leaf->size.GetValue(), 7);
    // Reset makes the child's default its source until the tree is attached
    // again; the leaf's source is the child, so it reads the default too.
    tree.child->size.Reset();
    EXPECT_EQ(tree.child->size.GetValue(), 10);
    EXPECT_EQ(tree.leaf->size.GetValue(), 10);
    tree.root->size.SetValue(8);
    EXPECT_EQ(tree.child->size.GetValue(), 10);
    EXPECT_EQ(tree.leaf->size.GetValue(), 10);
    // Attaching again drops the caches, so the parent counts once more.
    tree.root->SetParent(nullptr);
    EXPECT_EQ(tree.child->size.GetValue(), 8);
    EXPECT_EQ(tree.leaf->size.GetValue(), 8);
}

TEST(TypedAttribute, TheNearestSetAncestorSuppliesTheValueAsValuesComeAndGo) {
    // A chain of six boxes; "depth" inherits and has no default.
    SmartPtr<Box> top = new Box;
    std::vector<Box*> chain{top.Get()};
    for (int i = 1; i < 6; ++i) {
        chain.push_back(new Box);
        chain[i - 1]->children.Append(SmartPtr<XmlObject>(chain[i]));
    }
    top->SetParent(nullptr);
    const auto& bottom = chain.back()->depth;
    EXPECT_FALSE(bottom.HasInheritedValue());
    EXPECT_EQ(bottom.GetValue(), 0);
    // Set from the top down: each deeper value takes over.
    for (int i = 0; i < 5; ++i) {
        chain[i]->depth.SetValue(i + 1);
        EXPECT_TRUE(bottom.HasInheritedValue()) << i;
        EXPECT_EQ(bottom.GetValue(), i + 1) << i;
    }
    // Unset from the bottom up: the next value above takes over again.
    for (int i = 4; i >= 1; --i) {
        chain[i]->depth.Reset();
        EXPECT_EQ(bottom.GetValue(), i) << i;
        EXPECT_EQ(chain[i]->depth.GetValue(), i) << i;
    }
    chain[0]->depth.Reset();
    EXPECT_FALSE(bottom.HasInheritedValue());
    EXPECT_TRUE(bottom.IsUnspecified());
    EXPECT_EQ(bottom.GetValue(), 0);
    // A value set in the middle reaches only the elements below it.
    chain[2]->depth.SetValue(9);
    EXPECT_EQ(bottom.GetValue(), 9);
    EXPECT_FALSE(chain[1]->depth.HasInheritedValue());
}

TEST(TypedAttribute, TreesOnSeveralThreadsKeepTheirOwnValues) {
    // Each thread changes the top of its own chain and reads the bottom:
    // the changes of the other threads only make caches stale.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            SmartPtr<Box> top = new Box;
            Box* bottom = top.Get();
            for (int i = 0; i < 8; ++i) {
                Box* next = new Box;
                bottom->children.Append(SmartPtr<XmlObject>(next));
                bottom = next;
            }
            top->SetParent(nullptr);
            for (int round = 0; round < 20000; ++round) {
                const int value = t * 100000 + round;
                top->depth.SetValue(value);
                if (bottom->depth.GetValue() != value || bottom->depth.GetValue() != value)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(TypedAttribute, InheritanceReachesGroupMembersAndTheirDefaults) {
    Tree tree;
    EXPECT_EQ(tree.child->paint->color.GetValue(), u"black");
    tree.root->paint->color.SetValue(u"red");
    EXPECT_EQ(tree.child->paint->color.GetValue(), u"red");
    tree.root->SetParent(nullptr);
    // The group's context element is the Box holding it, so the value comes
    // from the root Box's group.
    EXPECT_EQ(tree.child->paint->color.GetValue(), u"red");
    EXPECT_FALSE(tree.child->paint->weight.HasInheritedValue());
    tree.root->paint->weight.SetValue(3);
    tree.root->SetParent(nullptr);
    EXPECT_EQ(tree.child->paint->weight.GetValue(), 3);
}

TEST(TypedAttribute, CopyFromTakesExplicitOrEffectiveValues) {
    Tree tree;
    tree.root->size.SetValue(4);
    Box& child = *tree.child;
    Box other;
    other.SetParent(nullptr);
    other.size.CopyFrom(child.size, false);  // child's size is not set
    EXPECT_FALSE(other.size.IsSet());
    other.size.CopyFrom(child.size, true);  // but it has an inherited value
    EXPECT_TRUE(other.size.IsSet());
    EXPECT_EQ(other.size.GetValue(), 4);
    other.ratio.SetValue(0.5);
    child.ratio.CopyFrom(other.ratio, false);
    EXPECT_EQ(child.ratio.GetValue(), 0.5);
    // The same value type through the other template.
    TXmlNonInheritableAttribute<std::int32_t> plain(9);
    other.size.CopyFrom(plain, false);
    EXPECT_EQ(other.size.GetValue(), 9);
    ScopedListener listener(new RecordingListener);
    EXPECT_THROW(other.size.CopyFrom(other.ratio, false), ECoreException);
}

TEST(TypedAttribute, ResetWithoutOwnerChangesNothing) {
    TXmlAttribute<std::int32_t> member(5);
    member.Reset();
    EXPECT_TRUE(member.IsSet());
    TXmlNonInheritableAttribute<std::int32_t> plain(5);
    plain.Reset();
    EXPECT_FALSE(plain.IsSet());
}

// Packed members: no alignment gaps inside a member, and an element object
// costs its members plus one XmlObject header.
TEST(TypedAttribute, ElementObjectsCostTheirPackedMembers) {
    struct Five : XmlObject {
        TXmlAttribute<std::int32_t> a, b, c, d, e;
        TextAttribute text;
        XmlObjectList<XmlObject> children;
    };
    const std::size_t members = 5 * sizeof(TXmlAttribute<std::int32_t>) + sizeof(TextAttribute) +
                                sizeof(XmlObjectList<XmlObject>);
    EXPECT_EQ(sizeof(TXmlAttribute<std::int32_t>), 37u);
    EXPECT_EQ(sizeof(TXmlNonInheritableAttribute<bool>), 26u);
    // Only the class's own alignment (of the text and list members) can add
    // bytes, fewer than one pointer.
    EXPECT_LT(sizeof(Five) - (sizeof(XmlObject) + members), alignof(void*));
}

}  // namespace
