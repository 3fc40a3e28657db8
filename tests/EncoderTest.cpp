/*
 * Checks the Base64 encoder and decoder in Encoder through two helpers that pass byte and UTF-16
 * buffers in and copy the malloc-style result out. The tests fix the encoded layout of four
 * characters per started three-byte group with '=' padding and no line breaks. They also check
 * that oversized inputs raise OutOfMemoryException before any count is written, and that decoding
 * works per chunk, dropping bad chunks silently without raising or publishing.
 */
#include "modules/system/Encoder.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "modules/system/Exception.h"

using System::Encoder;

namespace {

std::u16string Encode(const std::string& bytes) {
    // Starts at -1 so a call that never sets the count would be seen by the caller; the returned
    // buffer is released with std::free, so it must come from the malloc family.
    std::int32_t count = -1;
    char16_t* out = Encoder::Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          static_cast<std::int32_t>(bytes.size()), count);
    std::u16string text(out, static_cast<std::size_t>(count));
    std::free(out);
    return text;
}

std::string Decode(const std::u16string& text) {
    std::int32_t count = -1;
    std::uint8_t* out =
        Encoder::Base64Decode(text.data(), static_cast<std::int32_t>(text.size()), count);
    std::string bytes(reinterpret_cast<char*>(out), static_cast<std::size_t>(count));
    std::free(out);
    return bytes;
}

TEST(Base64, Encodes) {
    EXPECT_EQ(Encode("Man"), u"TWFu");
    EXPECT_EQ(Encode("M"), u"TQ==");
    EXPECT_EQ(Encode("Ma"), u"TWE=");
    EXPECT_EQ(Encode(""), u"");
    // 0xFF 0x00 0xFE splits into the six-bit values 63, 48, 3, 62, which shows that '/' and '+'
    // stand for 63 and 62.
    EXPECT_EQ(Encode(std::string("\xff\x00\xfe", 3)), u"/wD+");

    // 57 bytes are 19 whole groups, giving 76 characters and no padding; 58 bytes start a 20th
    // group, giving 80 characters ending in two '='.
    const std::u16string block = Encode(std::string(57, 'x'));
    EXPECT_EQ(block.size(), 76u);
    EXPECT_EQ(block.find(u'='), std::u16string::npos);
    const std::u16string more = Encode(std::string(58, 'x'));
    EXPECT_EQ(more.size(), 80u);
    EXPECT_EQ(more.substr(78), u"==");
    EXPECT_EQ(more.substr(0, 76), block);  // no line break after the block
    EXPECT_EQ(more.find(u'\n'), std::u16string::npos);
}

// Bytes that read as zeros and take address space but no memory: pages of
// a private anonymous mapping are only made when they are written.
class ZeroBytes {
public:
    explicit ZeroBytes(std::size_t size) : size_(size) {
        // Read-only with MAP_NORESERVE, so the mapping is never written and no memory is committed
        // for it; on failure data_ stays null and the test asserts on that.
        void* block =
            mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block != MAP_FAILED)
            data_ = static_cast<const std::uint8_t*>(block);
    }
    ~ZeroBytes() {
        if (data_)
            munmap(const_cast<std::uint8_t*>(data_), size_);
    }
    // Copying is deleted so that only one object unmaps a given block.
    ZeroBytes(const ZeroBytes&) = delete;
    ZeroBytes& operator=(const ZeroBytes&) = delete;

    const std::uint8_t* Data() const { return data_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_;
};

// Four characters per three bytes: from 1,610,612,736 bytes on, the text has
// more characters than the count can hold, and its block more bytes than a
// 32-bit size. Such an input must be refused before anything is written.
TEST(Base64, AnInputWhoseTextCannotBeSizedRaisesOutOfMemory) {
    // 1,610,612,736 bytes make 536,870,912 groups, or 2,147,483,648 characters, one more than the
    // largest int32.
    constexpr std::int32_t kFirstTooLarge = 1'610'612'736;
    // The whole int32 range is mapped so both counts below can be passed as real readable input.
    const ZeroBytes input(std::numeric_limits<std::int32_t>::max());
    ASSERT_NE(input.Data(), nullptr);
    ScopedListener listener(new RecordingListener);
    // Both sizes must report the same allocation size in the exception and in the published
    // message.
    for (const std::int32_t count : {kFirstTooLarge, std::numeric_limits<std::int32_t>::max()}) {
        // Must still be -1 afterwards, which shows the encoder refused before writing the count.
        std::int32_t charCount = -1;
        char16_t* text = nullptr;
        try {
            text = Encoder::Base64Encode(input.Data(), count, charCount);
            ADD_FAILURE() << count << " bytes gave " << charCount << " characters";
        } catch (const System::OutOfMemoryException& e) {
            EXPECT_EQ(e.GetMessageText(), u"Failed to allocate 4294967295 bytes") << count;
            EXPECT_STREQ(e.GetSourceFile(), "Encoder");
        }
        // Only non-null if the encoder wrongly returned; freeing null does nothing.
        std::free(text);
        EXPECT_EQ(charCount, -1) << count;
    }
    // Each refusal is published once, at kind 1, before the throw reaches the catch.
    EXPECT_EQ(listener->messages, (std::vector<RecordingListener::Message>{
                                      {1, u"Failed to allocate 4294967295 bytes"},
                                      {1, u"Failed to allocate 4294967295 bytes"}}));
}

// The block is exactly as long as the text (ASan sees any write past it).
TEST(Base64, TextLengthIsFourCharactersPerStartedGroup) {
    std::string bytes;
    for (int n = 0; n <= 120; ++n) {
        const std::u16string text = Encode(bytes);
        // For example n = 4 gives (4 + 2) / 3 * 4 = 8 characters, and n = 3 gives 4.
        EXPECT_EQ(text.size(), static_cast<std::size_t>((n + 2) / 3 * 4)) << n;
        EXPECT_EQ(Decode(text), bytes) << n;
        // Each step adds one byte whose value varies with n, so every length from 0 to 120 bytes
        // and every tail length is covered.
        bytes.push_back(static_cast<char>(n * 31));
    }
}

TEST(Base64, Decodes) {
    EXPECT_EQ(Decode(u"TWFu"), "Man");
    EXPECT_EQ(Decode(u"TQ=="), "M");
    EXPECT_EQ(Decode(u"TWE="), "Ma");
    EXPECT_EQ(Decode(u""), "");
    // A lone partial group yields no bytes.
    EXPECT_EQ(Decode(u"TWF"), "");        // fewer than 4 characters
    EXPECT_EQ(Decode(u"TWFuTQ"), "Man");  // characters after the last group are ignored
    EXPECT_EQ(Decode(u"TQ==TWFu"), "M");  // padding ends the chunk
}

TEST(Base64, RoundTripsAcrossChunks) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    EXPECT_EQ(Decode(Encode(bytes)), bytes);
    // 60 bytes span one full 57-byte chunk plus one group, so decoding must join text from two
    // chunks.
    const std::string two = std::string(57, 'a') + std::string(3, 'b');
    const std::u16string text = Encode(two);
    EXPECT_EQ(text.size(), 80u);
    EXPECT_EQ(Decode(text), two);
}

TEST(Base64, BadChunksGiveNothingWhileOthersDecode) {
    // 76 characters; index 40 below falls inside this chunk.
    const std::u16string good = Encode(std::string(57, 'g'));  // one whole chunk
    struct Case {
        char16_t bad;
        const char* what;
    } cases[] = {{u'\u00e9', "code of 128 or more"},
                 {u'*', "ASCII outside the alphabet"},
                 {u'\n', "line break"}};
    for (const auto& c : cases) {
        std::u16string spoiled = good;
        spoiled[40] = c.bad;
        // The spoiled chunk decodes to nothing in either position, while the intact one still
        // gives its 57 bytes.
        EXPECT_EQ(Decode(spoiled + good), std::string(57, 'g')) << c.what;
        EXPECT_EQ(Decode(good + spoiled), std::string(57, 'g')) << c.what;
    }
    // Padding in the first or second place of a group leaves that group, and here the whole input,
    // without output.
    EXPECT_EQ(Decode(u"=AAA"), "");
    EXPECT_EQ(Decode(u"A=AA"), "");
}

TEST(Base64, RejectsNothingAndNeverRaises) {
    ScopedListener listener(new RecordingListener);
    std::u16string garbage;
    for (int i = 0; i < 500; ++i)
        garbage.push_back(static_cast<char16_t>((i * 7919) & 0xFFFF));
    EXPECT_NO_THROW(Decode(garbage));
    // Bad input must not be reported through the listener either.
    EXPECT_TRUE(listener->messages.empty());
}

}  // namespace
