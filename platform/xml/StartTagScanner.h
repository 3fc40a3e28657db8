// StartTagScanner: watches the bytes fed to the reader for a start tag with
// more attributes than kMaxAttributesPerElement, before libxml2 parses it.
//
// libxml2 checks a start tag's attributes against each other as it parses
// the tag, which takes time that grows with the square of their number
// (100,000 attributes take minutes). The scanner follows the markup of an
// ASCII-compatible byte stream (comments, CDATA sections, processing
// instructions, the document type declaration and quoted values included),
// counts the '=' of each start tag, and reports the first tag that has too
// many, so that the reader can stop with a clear error first. It never
// reports a document libxml2 would accept with fewer attributes; on input it
// cannot follow (UTF-16, UTF-32, EBCDIC) it is switched off and reports
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::xml {

inline constexpr std::size_t kMaxAttributesPerElement = 10'000;

class StartTagScanner {
public:
    // Off for input whose characters are not one byte per ASCII character.
    void Disable() noexcept { state_ = State::kOff; }

    // Scans the next piece of the input; false once a start tag has more
    // than kMaxAttributesPerElement attributes (its line is then TagLine()).
    bool Scan(std::string_view bytes) noexcept;

    std::int32_t TagLine() const noexcept { return tagLine_; }

private:
    enum class State : std::uint8_t {
        kText,
        kOpen,         // after '<'
        kBang,         // after "<!"
        kBangDash,     // after "<!-"
        kComment,      // inside "<!--", with `match_` of "-->" seen
        kCData,        // inside "<![CDATA[", with `match_` of "]]>" seen
        kCDataOpen,    // reading "[CDATA[" after "<!"
        kPi,           // inside "<?", `match_` 1 after '?'
        kDeclaration,  // inside "<!DOCTYPE" (or another declaration)
        kStartTag,
        kEndTag,
        kOff,
    };

    // Reads whole 64-byte blocks from `at` while the scanner is in text, a
    // start tag or an end tag (nearly all of a document), visiting only the
    // bytes that can change its state. Stops with fewer than 64 bytes left
    // or at the '!' or '?' after a '<', with `at` at the next byte to read
    // and the lines before it counted; false as Scan.
    bool ScanBlocks(const char* data, std::size_t& at, std::size_t size) noexcept;

    // Follows the end of a comment ("-->", mark '-') or a CDATA section
    // ("]]>", mark ']'); true at its '>'.
    bool EndsWithDoubled(char mark, char c) noexcept;

    State state_ = State::kText;
    std::uint32_t match_ = 0;
    char quote_ = 0;              // the quote of a value being read, or 0
    std::uint32_t brackets_ = 0;  // '[' depth inside a declaration
    bool subsetComment_ = false;  // a comment inside the declaration's subset
    std::size_t equals_ = 0;
    std::int32_t line_ = 1;
    std::int32_t tagLine_ = 0;
    bool first_ = true;
};

}  // namespace platform::xml
