/*
 * Checks the UTF-8/UTF-16 conversions of platform/Utf8.h against fixed tables of inputs and
 * expected outputs. ToUtf16 and ToUtf8 are expected to replace each malformed byte sequence or
 * unpaired surrogate with U+FFFD and keep converting. AppendUtf16 is expected to add to an
 * existing string. The Strict variants are expected to append only the valid prefix and return how
 * many input units they consumed. Each table loop streams its input or index into the failure
 * message, so a failing row can be identified.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, RoundTripsEveryPlane) {
    // One character of each UTF-8 length, one to four bytes; the last one becomes a surrogate pair
    // in UTF-16.
    const std::u16string text = u"A\u00e9\u20ac\U0001F600z";
    const std::string utf8 = platform::ToUtf8(text);
    EXPECT_EQ(utf8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(platform::ToUtf16(utf8), text);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
    // The two-byte overlong row expects two replacements but the three-byte one expects one. The
    // row truncated before b expects b to survive, so the decoder must not swallow a valid byte
    // that follows a cut sequence.
    struct Case {
        const char* bytes;
        std::u16string expected;
    } cases[] = {
        {"\x80", u"\uFFFD"},              // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong lead byte
        {"\xE0\x80\xAF", u"\uFFFD"},      // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
        {"a\xE2\x82", u"a\uFFFD"},        // truncated at the end
        {"\xE2\x82"
         "b",
         u"\uFFFD"
         "b"},  // truncated before ASCII
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        // Streaming c.bytes puts the raw input of the failing row into the test output.
        EXPECT_EQ(platform::ToUtf16(c.bytes), c.expected) << c.bytes;
    }
}

TEST(Utf8, LongTextsConvertPieceByPieceAtEveryAlignment) {
    // ASCII runs are converted in blocks: a sequence of another kind may
    // start at any offset of a block, and the result is appended.
    const struct {
        std::string bytes;
        std::u16string units;
    } pieces[] = {
        {"\xC3\xA9", u"\u00e9"}, {"\xE2\x82\xAC", u"\u20ac"}, {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xFF", u"\uFFFD"},     {"\xE2\x82", u"\uFFFD"},
    };
    for (const auto& piece : pieces) {
        // Lead runs from 0 to 17, so the first piece starts at 18 different offsets and the
        // 19-byte tail shifts the second piece further; e.g. lead 5 with the two-byte piece gives
        // 5+2+19+2 = 28 input bytes.
        for (std::size_t lead = 0; lead < 18; ++lead) {
            const std::string ascii(lead, 'a');
            const std::string tail = "0123456789abcdefXYZ";
            // Starting from "kept" checks that AppendUtf16 appends rather than replaces.
            std::u16string out = u"kept";
            platform::AppendUtf16(out, ascii + piece.bytes + tail + piece.bytes);
            // Widening the ASCII bytes one to one is the expected result, because each byte below
            // 0x80 maps to a single UTF-16 unit of the same value.
            const std::u16string expected = u"kept" + std::u16string(ascii.begin(), ascii.end()) +
                                            piece.units + u"0123456789abcdefXYZ" + piece.units;
            EXPECT_EQ(out, expected) << lead;
        }
    }
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::u16string lone_high = {0xD800, u'x'};
    const std::u16string lone_low = {0xDC00};
    // Each unpaired unit becomes the three-byte UTF-8 form of U+FFFD, and the following 'x' is
    // still converted.
    EXPECT_EQ(platform::ToUtf8(lone_high), "\xEF\xBF\xBDx");
    EXPECT_EQ(platform::ToUtf8(lone_low), "\xEF\xBF\xBD");
}

TEST(Utf8, StrictConversionStopsAtTheFirstUnpairedSurrogate) {
    const char16_t high = 0xD800, low = 0xDC00;
    const struct {
        std::u16string text;
        std::size_t converted;
        std::string utf8;
    } cases[] = {
        {u"a\u00e9\U0001F600", 4, "a\xC3\xA9\xF0\x9F\x98\x80"},
        {u"", 0, ""},
        {std::u16string{u'a', high, u'b'}, 1, "a"},
        {std::u16string{u'a', low, high}, 1, "a"},
        {std::u16string{high, low, high}, 2, "\xF0\x90\x80\x80"},
        {std::u16string{high, high, low}, 0, ""},
    };
    for (const auto& c : cases) {
        std::string out = ">";
        // The return value counts UTF-16 units consumed: the emoji's pair counts 2, so the first
        // row gives 1+1+2 = 4. A high surrogate followed by another high stops at 0, even though a
        // valid pair follows it.
        EXPECT_EQ(platform::AppendUtf8Strict(out, c.text), c.converted);
        EXPECT_EQ(out, ">" + c.utf8);
    }
}

TEST(Utf8, StrictDecodingStopsAtTheFirstMalformedSequence) {
    const struct {
        std::string bytes;
        std::size_t converted;
        std::u16string units;
    } cases[] = {
        {"W\xC3\xB6rld \xF0\x9F\x98\x80", 11, u"W\u00f6rld \U0001F600"},
        {"", 0, u""},
        {"\xEF\xBB\xBFk", 4, u"\uFEFFk"},  // a byte-order mark is a character
        {"caf\xE9", 3, u"caf"},            // Latin-1
        {"ab\xC0\xAF", 2, u"ab"},          // overlong
        {"a\xED\xA0\x80", 1, u"a"},        // encoded surrogate
        {"a\xE2\x82", 1, u"a"},            // truncated at the end
        {"\xC3\xA9\x80", 2, u"\u00e9"},    // stray continuation byte
        {"\xF4\x90\x80\x80", 0, u""},      // above U+10FFFF
    };
    for (const auto& c : cases) {
        std::u16string out = u">";
        // The count is in bytes: "W", two bytes, "rld " and four bytes give 1+2+4+4 = 11. The
        // output keeps its ">" prefix and gains only the decoded prefix.
        EXPECT_EQ(platform::AppendUtf16Strict(out, c.bytes), c.converted) << c.bytes;
        EXPECT_EQ(out, u">" + c.units) << c.bytes;
    }
}

}  // namespace
