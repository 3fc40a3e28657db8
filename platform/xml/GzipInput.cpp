/*
 * Decides from the first two bytes pushed whether input is gzip and then either forwards every
 * piece unchanged or inflates it through one zlib stream into a 64 KiB buffer that is drained to
 * the sink after each inflate call. The state moves from sniffing to plain or inflating, and any
 * failure moves it to failed for good. Calls must be Push for each piece in order, then End once.
 */
#include "platform/xml/GzipInput.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/Utf8.h"

namespace platform::xml {

namespace {

constexpr unsigned char kMagic0 = 0x1F;
constexpr unsigned char kMagic1 = 0x8B;
constexpr std::size_t kOutputBytes = 64 * 1024;
// Pieces handed to zlib at once: its counts are 32-bit.
constexpr std::size_t kInputBytes = 1u << 30;

// Decimal text of a limit, for the failure messages.
std::u16string Number(std::uint64_t value) {
    return ToUtf16(std::to_string(value));
}

}  // namespace

// A limit of 0 selects kDefaultMaxInflatedBytes.
GzipInput::GzipInput(std::uint64_t maxInflatedBytes)
    : maxInflated_(maxInflatedBytes ? maxInflatedBytes : kDefaultMaxInflatedBytes) {}

GzipInput::~GzipInput() {
    // stream_ is set only after inflateInit2 succeeded, so inflateEnd never sees an uninitialised
    // stream.
    if (stream_)
        inflateEnd(stream_.get());
}

// Returns false so callers can write `return Fail(...)`, and the failed state makes every later
// Push and End return false.
bool GzipInput::Fail(com::HResult error, std::u16string message) {
    state_ = State::kFailed;
    error_ = error;
    message_ = std::move(message);
    return false;
}

bool GzipInput::Push(std::string_view bytes, const Sink& sink) {
    switch (state_) {
        case State::kPlain:
            return bytes.empty() || sink(bytes);
        case State::kInflating:
            return Inflate(bytes, sink);
        case State::kFailed:
            return false;
        case State::kSniffing:
            break;
    }
    if (bytes.empty())
        return true;
    // The magic may arrive split over two pieces.
    const auto first = static_cast<unsigned char>(head_.empty() ? bytes[0] : head_[0]);
    if (first != kMagic0)
        return PassThrough(bytes, sink);
    // A lone 0x1F cannot decide yet; it is held back until the next piece.
    if (head_.empty() && bytes.size() < 2) {
        head_.push_back(bytes[0]);
        return true;
    }
    // With a byte held, the current piece's first byte is the second byte of the input.
    const auto second = static_cast<unsigned char>(head_.empty() ? bytes[1] : bytes[0]);
    if (second != kMagic1)
        return PassThrough(bytes, sink);
    stream_ = std::make_unique<z_stream_s>();
    // 16 + MAX_WBITS: a gzip header and trailer around deflate data.
    const int status = inflateInit2(stream_.get(), 16 + MAX_WBITS);
    if (status != Z_OK) {
        stream_.reset();
        return Fail(status == Z_MEM_ERROR ? com::E_OUTOFMEMORY : com::E_FAIL,
                    u"The gzip-compressed input cannot be inflated.");
    }
    state_ = State::kInflating;
    memberOpen_ = true;
    buffer_.resize(kOutputBytes);
    // The held 0x1F must reach zlib before the piece that begins with 0x8B; exchange also empties
    // head_ so End will not pass it on again.
    if (!head_.empty() && !Inflate(std::exchange(head_, {}), sink))
        return false;
    return Inflate(bytes, sink);
}

bool GzipInput::PassThrough(std::string_view bytes, const Sink& sink) {
    state_ = State::kPlain;
    if (!head_.empty() && !sink(std::exchange(head_, {})))
        return false;
    return sink(bytes);
}

bool GzipInput::Inflate(std::string_view bytes, const Sink& sink) {
    z_stream_s& z = *stream_;
    while (!bytes.empty()) {
        if (!memberOpen_) {
            // Another member follows, as in the output of `cat a.gz b.gz`;
            // anything else after a member is refused by its header check.
            inflateReset(&z);
            memberOpen_ = true;
        }
        const std::size_t piece = std::min(bytes.size(), kInputBytes);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(piece);
        int status = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer_.data());
            z.avail_out = static_cast<uInt>(buffer_.size());
            const uInt before = z.avail_in;
            status = inflate(&z, Z_NO_FLUSH);
            // Counts only the bytes inflate consumed, so the ratio compares output with compressed
            // input actually read.
            compressed_ += before - z.avail_in;
            if (status == Z_MEM_ERROR)
                return Fail(com::E_OUTOFMEMORY, u"Out of memory while inflating the input.");
            if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
                return Fail(com::XML_E_PARSE, u"The gzip-compressed input is corrupt: " +
                                                  ToUtf16(z.msg ? z.msg : "invalid data") + u".");
            }
            const std::size_t produced = buffer_.size() - z.avail_out;
            inflated_ += produced;
            if (inflated_ > maxInflated_) {
                return Fail(com::XML_E_LIMIT, u"The gzip-compressed input inflates to more than " +
                                                  Number(maxInflated_) + u" bytes.");
            }
            // For example, 17 MiB inflated from 100 KiB fails, since 100 × 100 KiB is about 9.8
            // MiB, while 17 MiB from 200 KiB (about 19.5 MiB allowed) passes.
            if (inflated_ > kInflationRatioFloor && inflated_ > kMaxInflationRatio * compressed_) {
                return Fail(com::XML_E_LIMIT, u"The gzip-compressed input inflates to more than " +
                                                  Number(kMaxInflationRatio) + u" times its size.");
            }
            if (produced > 0 && !sink(std::string_view(buffer_.data(), produced)))
                return false;
            if (status == Z_STREAM_END) {
                memberOpen_ = false;
                break;
            }
            // Z_BUF_ERROR: no progress possible until more input comes.
        } while (z.avail_in > 0 || z.avail_out == 0);
        // Input left after Z_STREAM_END stays in bytes and starts the next member on the next
        // pass.
        bytes.remove_prefix(piece - z.avail_in);
    }
    return true;
}

bool GzipInput::End(const Sink& sink) {
    switch (state_) {
        case State::kSniffing:
            state_ = State::kPlain;
            // Input of a single byte, 0x1F or not, is plain.
            return head_.empty() || sink(std::exchange(head_, {}));
        case State::kInflating:
            // An open member means the gzip trailer never arrived.
            if (memberOpen_)
                return Fail(com::XML_E_PARSE, u"The gzip-compressed input is truncated.");
            return true;
        case State::kPlain:
            return true;
        case State::kFailed:
            return false;
    }
    return false;
}

}  // namespace platform::xml
