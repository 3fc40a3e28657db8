// The name table behind a namespace's factories: every name entered is
// found again with its latest value, through growth and through names that
// hash alike (same length, same first and last units).
#include <gtest/gtest.h>

#include <string>

#include "xml/model/NameIndex.h"

namespace {

std::u16string Name(const char* head, int middle, const char* tail) {
    std::u16string name(head, head + std::char_traits<char>::length(head));
    const std::string digits = std::to_string(middle);
    name.append(digits.begin(), digits.end());
    name.append(tail, tail + std::char_traits<char>::length(tail));
    return name;
}

TEST(NameIndex, FindsEveryNameWithItsLatestValue) {
    NameIndex<int> index;
    EXPECT_EQ(index.Find(u"rect"), nullptr);  // empty
    // Names alike at both ends: they share a hash and are told apart by
    // their middles. Their count crosses several growths.
    for (int i = 100; i < 1100; ++i)
        index.Insert(Name("ab", i, "yz"), i);
    index.Insert(u"", -1);
    index.Insert(u"x", 1);
    index.Insert(u"x1", 2);
    index.Insert(u"x2", 3);
    index.Insert(u"x2", 4);  // replaces
    EXPECT_EQ(index.Size(), 1004u);
    for (int i = 100; i < 1100; ++i) {
        const int* found = index.Find(Name("ab", i, "yz"));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i);
    }
    const struct {
        std::u16string name;
        int value;  // 0: not found
    } cases[] = {{u"", -1},  {u"x", 1},      {u"x1", 2},       {u"x2", 4},    {u"y1", 0},
                 {u"x3", 0}, {u"ab99yz", 0}, {u"ab1100yz", 0}, {u"ab100y", 0}};
    for (const auto& c : cases) {
        const int* found = index.Find(c.name);
        if (c.value == 0)
            EXPECT_EQ(found, nullptr) << std::string(c.name.begin(), c.name.end());
        else
            EXPECT_TRUE(found && *found == c.value) << std::string(c.name.begin(), c.name.end());
    }
}

}  // namespace
