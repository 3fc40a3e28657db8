// GzipInput: the bytes of a document as the parser must see them, whether
// they were stored compressed with gzip (an .svgz file, a compressed
// transfer body) or not.
//
// The reader pushes every piece of byte input through it, as files, streams
// and HTTP transfers deliver them. The first two bytes decide: input that
// starts with the gzip magic (1F 8B) is inflated with zlib, member after
// member as gzip itself does, and the inflated bytes go on to the sink; any
// other input passes through untouched, so plain documents cost one test
// per piece.
//
// Inflated input is bounded, against decompression bombs: it may not grow
// past a caller's limit (kDefaultMaxInflatedBytes when none is given), nor,
// once past kInflationRatioFloor bytes, to more than kMaxInflationRatio
// times the compressed bytes read so far. A broken limit, corrupt or
// truncated compressed data fail the input with XML_E_LIMIT or XML_E_PARSE
// and a message (Error(), Message()).
//
//   GzipInput input(limit);
//   for each piece:  if (!input.Push(piece, sink)) break;   // sink stopped, or Error()
//   at the end:      input.End(sink);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/Result.h"

struct z_stream_s;

namespace platform::xml {

inline constexpr std::uint64_t kDefaultMaxInflatedBytes = 256ull << 20;
inline constexpr std::uint64_t kInflationRatioFloor = 16ull << 20;
inline constexpr std::uint64_t kMaxInflationRatio = 100;

class GzipInput {
public:
    // Receives the document's bytes; false stops the input.
    using Sink = std::function<bool(std::string_view bytes)>;

    // `maxInflatedBytes`: the most bytes compressed input may inflate to;
    // 0 for kDefaultMaxInflatedBytes.
    explicit GzipInput(std::uint64_t maxInflatedBytes = 0);
    GzipInput(const GzipInput&) = delete;
    GzipInput& operator=(const GzipInput&) = delete;
    ~GzipInput();

    // Passes the next piece on, inflated when the input is compressed. False
    // when the sink stopped or the input failed (Error() is then a failure).
    bool Push(std::string_view bytes, const Sink& sink);
    // The input has ended: passes on what was held back and checks that
    // compressed input was complete. False as for Push.
    bool End(const Sink& sink);

    bool Compressed() const noexcept { return state_ == State::kInflating; }
    com::HResult Error() const noexcept { return error_; }
    const std::u16string& Message() const noexcept { return message_; }

private:
    enum class State { kSniffing, kPlain, kInflating, kFailed };

    bool PassThrough(std::string_view bytes, const Sink& sink);
    bool Inflate(std::string_view bytes, const Sink& sink);
    bool Fail(com::HResult error, std::u16string message);

    State state_ = State::kSniffing;
    std::uint64_t maxInflated_;
    std::string head_;  // the first byte, while the second decides
    std::unique_ptr<z_stream_s> stream_;
    bool memberOpen_ = false;       // inside a gzip member that has not ended
    std::uint64_t compressed_ = 0;  // bytes inflate took
    std::uint64_t inflated_ = 0;
    std::string buffer_;
    com::HResult error_ = com::S_OK;
    std::u16string message_;
};

}  // namespace platform::xml
