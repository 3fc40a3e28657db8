#include "platform/xml/StartTagScanner.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Counts the set bits of a mask that has few or none: line feeds inside
// sixteen bytes of markup (a call to the library's count would cost more
// where the processor is not known to count in one instruction).
int CountFew(unsigned mask) noexcept {
    int count = 0;
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

// Moves `at` to the first of `stops` in data[at, size) (or to `size`),
// adding the line feeds passed to `lines`. Sixteen bytes at a time where
// the processor has SSE2 and sixteen bytes remain; byte by byte otherwise.
template <std::size_t N>
[[gnu::always_inline]] inline void SkipTo(const char* data, std::size_t& at, std::size_t size,
                                          const char (&stops)[N], std::int32_t& lines) noexcept {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (at + 16 <= size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        __m128i hits = _mm_cmpeq_epi8(block, _mm_set1_epi8(stops[0]));
        for (std::size_t i = 1; i < N; ++i)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(stops[i])));
        const auto stopMask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        const auto lineMask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
        if (stopMask == 0) {
            lines += CountFew(lineMask);
            at += 16;
            continue;
        }
        const int first = __builtin_ctz(stopMask);
        lines += CountFew(lineMask & ((1u << first) - 1u));
        at += static_cast<std::size_t>(first);
        return;
    }
#endif
    for (; at < size; ++at) {
        const char c = data[at];
        for (const char stop : stops) {
            if (c == stop)
                return;
        }
        lines += c == '\n';
    }
}

// One bit per byte of data[at, at + 64) that is `c`.
inline std::uint64_t BlockMask(const char* block, char c) noexcept {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        mask |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
                << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<std::uint64_t>(block[i] == c) << i;
    return mask;
#endif
}

// One bit per byte of the block that is one of '<', '>', '=', '"' and '\''.
inline std::uint64_t BlockStops(const char* block) noexcept {
#if defined(__SSE2__)
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        __m128i hits = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')));
        mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
                << (16 * part);
    }
    return mask;
#else
    return BlockMask(block, '<') | BlockMask(block, '>') | BlockMask(block, '=') |
           BlockMask(block, '"') | BlockMask(block, '\'');
#endif
}

// The bits of a block's mask below bit `i`.
inline std::uint64_t Below(std::uint64_t mask, int i) noexcept {
    return mask & ((std::uint64_t{1} << i) - 1);
}

constexpr char kTextStops[] = {'<'};
// The bytes that end a run of names and spaces inside a start tag.
constexpr char kTagStops[] = {'"', '\'', '=', '>'};
constexpr char kEndTagStops[] = {'>'};

}  // namespace

bool StartTagScanner::ScanBlocks(const char* data, std::size_t& at, std::size_t size) noexcept {
    State state = state_;
    char quote = quote_;
    std::size_t equals = equals_;
    // The byte after a '<' is read with the '<' (it tells the kind of
    // tag) and is not a stop of its own, even in the next block.
    std::size_t taken = 0;
    bool ok = true;
    while (ok && at + 64 <= size &&
           (state == State::kText || state == State::kStartTag || state == State::kEndTag)) {
        const char* const block = data + at;
        const std::uint64_t lineFeeds = BlockMask(block, '\n');
        std::uint64_t stops = BlockStops(block);
        int stopAt = 64;  // the end of what is read of the block
        while (stops != 0) {
            const int i = std::countr_zero(stops);
            stops &= stops - 1;
            const std::size_t pos = at + static_cast<std::size_t>(i);
            if (pos < taken)
                continue;
            const char c = block[i];
            if (state == State::kStartTag) {
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '=') {
                    if (++equals > kMaxAttributesPerElement) {
                        ok = false;
                        break;
                    }
                } else if (c == '>') {
                    state = State::kText;
                } else if (c != '<') {
                    quote = c;
                }
            } else if (c == '>') {
                if (state == State::kEndTag)
                    state = State::kText;
            } else if (c == '<' && state == State::kText) {
                if (pos + 1 == size) {
                    state = State::kOpen;
                    stopAt = i + 1;
                    break;
                }
                const char next = data[pos + 1];
                if (next == '!' || next == '?') {
                    // Comments, CDATA sections, declarations and processing
                    // instructions are followed byte by byte.
                    state = State::kOpen;
                    stopAt = i + 1;
                    break;
                }
                taken = pos + 2;
                if (next == '/') {
                    state = State::kEndTag;
                } else {
                    state = State::kStartTag;
                    quote = 0;
                    equals = 0;
                    tagLine_ = line_ + std::popcount(Below(lineFeeds, i));
                }
            }
        }
        if (!ok)
            break;
        // A block left early leaves the scanner after a '<' (kOpen), which
        // ends the loop.
        line_ += std::popcount(stopAt == 64 ? lineFeeds : Below(lineFeeds, stopAt));
        at += static_cast<std::size_t>(stopAt);
    }
    if (ok && taken > at) {
        // A '<' at the end of the last block: its next byte is read.
        line_ += data[at] == '\n';
        at = taken;
    }
    state_ = state;
    quote_ = quote;
    equals_ = equals;
    return ok;
}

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
        if (at + 64 <= size &&
            (state_ == State::kText || state_ == State::kStartTag || state_ == State::kEndTag)) {
            if (!ScanBlocks(data, at, size))
                return false;
            if (at == size)
                break;
        }
        // Character data and the inside of tags are nearly all of a
        // document: they are skipped to the next byte that can change the
        // state, counting the lines passed.
        std::int32_t lines = 0;
        if (state_ == State::kText) {
            SkipTo(data, at, size, kTextStops, lines);
        } else if (state_ == State::kStartTag) {
            // Names, values and equal signs, up to the tag's '>' (which the
            // switch below takes).
            char quote = quote_;
            std::size_t equals = equals_;
            while (at < size) {
                if (quote) {
                    const char quoteStops[] = {quote};
                    SkipTo(data, at, size, quoteStops, lines);
                    if (at == size)
                        break;
                    quote = 0;
                    ++at;
                    continue;
                }
                SkipTo(data, at, size, kTagStops, lines);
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
            SkipTo(data, at, size, kEndTagStops, lines);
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
