// GzipInput: plain input passes untouched, gzip-compressed input comes out
// inflated, however the pieces fall, and broken or bloated input fails with
// a reason.
#include <gtest/gtest.h>

#include <string>

#include "XmlTestSupport.h"
#include "platform/xml/GzipInput.h"

namespace {

using platform::com::HResult;
using platform::com::S_OK;
using platform::com::XML_E_LIMIT;
using platform::com::XML_E_PARSE;
using platform::xml::GzipInput;
using xmltest::Gzip;

// Everything one Pump run produced: the bytes the sink received, plus the error code and message
// GzipInput held at the end.
struct Outcome {
    std::string bytes;  // what reached the sink
    HResult error = S_OK;
    std::string message;
};

// Pushes `input` in pieces of `piece` bytes (all at once for 0).
Outcome Pump(const std::string& input, std::size_t piece, std::uint64_t limit = 0) {
    Outcome outcome;
    GzipInput gzip(limit);
    const GzipInput::Sink sink = [&](std::string_view bytes) {
        outcome.bytes.append(bytes);
        return true;
    };
    bool ok = true;
    // Pushing stops at the first false from Push. With piece 0 the step is the whole input, so one
    // Push takes all of it. An empty input makes no Push at all but still reaches End.
    for (std::size_t at = 0; ok && at < input.size(); at += piece ? piece : input.size())
        ok = gzip.Push(std::string_view(input).substr(at, piece ? piece : input.size()), sink);
    // End runs only when every Push succeeded. Error and Message are read either way, so a Push
    // that failed still reports its reason.
    if (ok)
        gzip.End(sink);
    outcome.error = gzip.Error();
    outcome.message = platform::ToUtf8(gzip.Message());
    return outcome;
}

TEST(GzipInput, PassesPlainInputAndInflatesCompressedInputInAnyPieces) {
    std::string document = "<svg xmlns='http://www.w3.org/2000/svg'>";
    // 5000 elements make the document tens of kilobytes, so 4096-byte pieces cut the plain form
    // many times.
    for (int i = 0; i < 5000; ++i)
        document += "<rect x='" + std::to_string(i) + "'/>";
    document += "</svg>";
    const std::string compressed = Gzip(document);
    // An empty or unchanged Gzip result would let the compressed cases below pass without any
    // inflating.
    ASSERT_FALSE(compressed.empty());
    ASSERT_NE(compressed, document);
    const struct {
        const char* name;
        std::string input;
        std::string output;
    } cases[] = {
        {"plain", document, document},
        {"a lone first magic byte", "\x1F", "\x1F"},
        {"the first magic byte alone", "\x1F<a/>", "\x1F<a/>"},
        {"nothing", "", ""},
        {"compressed", compressed, document},
        {"two members, as cat joins them", compressed + Gzip("<!-- more -->"),
         document + "<!-- more -->"},
    };
    // A first magic byte on its own, or followed by ordinary markup, must come out as plain input.
    // Two members back to back inflate into both documents joined.
    for (const auto& c : cases) {
        // 0 pushes everything at once, and 1 cuts every header field and block apart.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{4096}}) {
            const Outcome outcome = Pump(c.input, piece);
            EXPECT_EQ(outcome.error, S_OK) << c.name << " " << piece << ": " << outcome.message;
            EXPECT_EQ(outcome.bytes, c.output) << c.name << " in pieces of " << piece;
        }
    }
}

TEST(GzipInput, BrokenOrBloatedInputFailsWithItsReason) {
    // A limit of document.size() is exactly the inflated size, and the last check shows it passes,
    // while a limit of 1000 fails.
    const std::string document = "<a>" + std::string(5000, 'x') + "</a>";
    // The truncated case drops the last 8 bytes, the whole trailer.
    const std::string compressed = Gzip(document);
    // A changed byte of the trailer's checksum.
    std::string corrupt = compressed;
    // The trailer's CRC-32 takes the four bytes before the four-byte length at the end, so size -
    // 6 lies inside it; the XOR changes its bits while the deflate data still inflates.
    corrupt[corrupt.size() - 6] = static_cast<char>(corrupt[corrupt.size() - 6] ^ 0x55);
    // Blanks compress about a thousand times: a bomb in miniature.
    const std::string bomb = Gzip("<a>" + std::string(20 << 20, ' ') + "</a>");
    const struct {
        const char* name;
        std::string input;
        std::uint64_t limit;
        HResult error;
        const char* message;
    } cases[] = {
        {"truncated", compressed.substr(0, compressed.size() - 8), 0, XML_E_PARSE,
         "The gzip-compressed input is truncated."},
        {"corrupt", corrupt, 0, XML_E_PARSE, "The gzip-compressed input is corrupt: "},
        {"followed by other data", compressed + "<b/>", 0, XML_E_PARSE,
         "The gzip-compressed input is corrupt: "},
        {"larger than the limit", compressed, 1000, XML_E_LIMIT,
         "The gzip-compressed input inflates to more than 1000 bytes."},
        {"inflating too far", bomb, 0, XML_E_LIMIT,
         "The gzip-compressed input inflates to more than 100 times its size."},
    };
    // Each case runs in 4096-byte pieces. The size check shows the bomb is cut off: 17 << 20 is 17
    // MiB, below its 20 MiB of blanks.
    for (const auto& c : cases) {
        const Outcome outcome = Pump(c.input, 4096, c.limit);
        EXPECT_EQ(outcome.error, c.error) << c.name;
        // Only a prefix of the message is compared, since corrupt-input messages go on after the
        // colon with a detail.
        EXPECT_EQ(outcome.message.substr(0, std::string(c.message).size()), c.message)
            << c.name << ": " << outcome.message;
        // A bomb is stopped long before it is out.
        EXPECT_LE(outcome.bytes.size(), std::size_t{17} << 20) << c.name;
    }
    // Within the limit, the same input is fine.
    EXPECT_EQ(Pump(compressed, 4096, document.size()).bytes, document);
}

TEST(GzipInput, ASinkThatStopsEndsTheInputWithoutAnError) {
    const std::string compressed = Gzip(std::string(300000, 'x'));
    GzipInput gzip;
    std::size_t received = 0;
    // The sink refuses every piece, so Push returns false. The counts show that some output
    // arrived but not all of it, and the stop leaves no error.
    EXPECT_FALSE(gzip.Push(compressed, [&](std::string_view bytes) {
        received += bytes.size();
        return false;
    }));
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, 300000u);
    EXPECT_EQ(gzip.Error(), S_OK);
}

}  // namespace
