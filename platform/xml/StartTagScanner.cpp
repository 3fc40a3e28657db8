#include "platform/xml/StartTagScanner.h"

#include <array>

namespace platform::xml {

bool StartTagScanner::EndsWithDoubled(char mark, char c) noexcept {
    if (c == mark) {
        match_ = match_ < 2 ? match_ + 1 : 2;
        return false;
    }
    const bool ends = c == '>' && match_ == 2;
    match_ = 0;
    return ends;
}

namespace {

// The bytes that end a run of names and spaces inside a start tag.
constexpr auto kStopsInTag = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {'"', '\'', '=', '>'})
        stops[c] = true;
    return stops;
}();

}  // namespace

bool StartTagScanner::Scan(std::string_view bytes) noexcept {
    if (first_ && !bytes.empty()) {
        first_ = false;
        // A byte-order mark or a first character of UTF-16, UTF-32 or EBCDIC
        // (UTF-8's mark passes as text).
        const auto byte = static_cast<unsigned char>(bytes.front());
        if (byte == 0x00 || byte == 0xFE || byte == 0xFF || byte == 0x4C ||
            (bytes.size() > 1 && bytes[1] == '\0'))
            state_ = State::kOff;
    }
    static constexpr std::string_view kCDataOpen = "[CDATA[";
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    for (std::size_t at = 0; at < size; ++at) {
        // Character data and the inside of tags are nearly all of a
        // document: they are read in tight loops that stop only at a byte
        // that can change the state, counting the lines passed. (Most runs
        // are a few bytes long, too short for a library search to pay.)
        std::int32_t lines = 0;
        if (state_ == State::kText) {
            while (at < size && data[at] != '<')
                lines += data[at++] == '\n';
        } else if (state_ == State::kStartTag) {
            // Names, values and equal signs, up to the tag's '>' (which the
            // switch below takes).
            char quote = quote_;
            std::size_t equals = equals_;
            while (at < size) {
                if (quote) {
                    while (at < size && data[at] != quote)
                        lines += data[at++] == '\n';
                    if (at == size)
                        break;
                    quote = 0;
                    ++at;
                    continue;
                }
                while (at < size && !kStopsInTag[static_cast<unsigned char>(data[at])])
                    lines += data[at++] == '\n';
                if (at == size)
                    break;
                const char c = data[at];
                if (c == '>')
                    break;
                if (c == '=') {
                    if (++equals > kMaxAttributesPerElement) {
                        line_ += lines;
                        return false;
                    }
                } else {
                    quote = c;
                }
                ++at;
            }
            quote_ = quote;
            equals_ = equals;
        } else if (state_ == State::kEndTag) {
            while (at < size && data[at] != '>')
                lines += data[at++] == '\n';
        }
        line_ += lines;
        if (at == size)
            break;
        const char c = bytes[at];
        if (c == '\n')
            ++line_;
        switch (state_) {
            case State::kOff:
                return true;
            case State::kText:
                if (c == '<')
                    state_ = State::kOpen;
                break;
            case State::kOpen:
                if (c == '!') {
                    state_ = State::kBang;
                } else if (c == '?') {
                    state_ = State::kPi;
                    match_ = 0;
                } else if (c == '/') {
                    state_ = State::kEndTag;
                } else {
                    state_ = State::kStartTag;
                    quote_ = 0;
                    equals_ = 0;
                    tagLine_ = line_;
                }
                break;
            case State::kBang:
                if (c == '-') {
                    state_ = State::kBangDash;
                } else if (c == '[') {
                    state_ = State::kCDataOpen;
                    match_ = 1;
                } else {
                    state_ = State::kDeclaration;
                    quote_ = 0;
                    brackets_ = 0;
                    subsetComment_ = false;
                    match_ = 0;
                }
                break;
            case State::kBangDash:
                state_ = c == '-' ? State::kComment : State::kDeclaration;
                match_ = 0;
                break;
            case State::kCDataOpen:
                if (match_ < kCDataOpen.size() && c == kCDataOpen[match_]) {
                    if (++match_ == kCDataOpen.size()) {
                        state_ = State::kCData;
                        match_ = 0;
                    }
                } else {
                    state_ = State::kDeclaration;  // not CDATA: malformed, libxml2 reports it
                }
                break;
            case State::kComment:
                if (EndsWithDoubled('-', c))
                    state_ = State::kText;
                break;
            case State::kCData:
                if (EndsWithDoubled(']', c))
                    state_ = State::kText;
                break;
            case State::kPi:
                if (c == '>' && match_ == 1)
                    state_ = State::kText;
                match_ = c == '?' ? 1 : 0;
                break;
            case State::kDeclaration:
                // The internal subset holds quoted values, comments and
                // markup declarations; the declaration ends at a '>' outside
                // all of them and outside the brackets.
                if (subsetComment_) {
                    if (EndsWithDoubled('-', c))
                        subsetComment_ = false, match_ = 0;
                } else if (quote_) {
                    if (c == quote_)
                        quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '[') {
                    ++brackets_;
                } else if (c == ']') {
                    if (brackets_ > 0)
                        --brackets_;
                } else if (c == '>' && brackets_ == 0) {
                    state_ = State::kText;
                } else if (c == '-' && brackets_ > 0) {
                    // "<!--" inside the subset: '<', '!' and two '-'.
                    if (++match_ == 2)
                        subsetComment_ = true, match_ = 0;
                    continue;
                }
                if (!subsetComment_)
                    match_ = 0;
                break;
            case State::kStartTag:
                if (quote_) {
                    if (c == quote_)
                        quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '=') {
                    if (++equals_ > kMaxAttributesPerElement)
                        return false;
                } else if (c == '>') {
                    state_ = State::kText;
                }
                break;
            case State::kEndTag:
                if (c == '>')
                    state_ = State::kText;
                break;
        }
    }
    return true;
}

}  // namespace platform::xml
