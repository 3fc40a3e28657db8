// http_post URL [PROXY]: sends standard input, byte for byte, as the body of
// an HTTP POST to URL (through PROXY when given) with HttpRequest::Post and
// writes the response text to standard output.
//
// The response text holds one code unit per response byte (up to the first
// zero byte), so writing each unit back as one byte reproduces the bytes the
// server sent. Exit status: 0 on success (and for --help); 1 when the request
// fails, with the exception's message on standard error; 2 for a wrong
// command line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "modules/system/ByteArray.h"
#include "modules/system/Encoder.h"
#include "modules/system/Exception.h"
#include "platform/Utf8.h"
#include "services/HttpRequest.h"
#include "services/StandardErrorListener.h"

namespace {

constexpr const char* kUsage = "usage: http_post URL [PROXY] < BODY\n";

constexpr const char* kHelp =
    "\n"
    "Sends standard input, byte for byte, as the body of an HTTP POST request to URL\n"
    "(http: or https:) and writes the body of the answer to standard output.\n"
    "\n"
    "  PROXY   send the request through this proxy (host:port, or http://host:port),\n"
    "          except to local names (no dot, or a loopback address); without it the\n"
    "          http_proxy, https_proxy, all_proxy and no_proxy variables decide\n"
    "\n"
    "Exit status: 0 when the answer was written, 1 when the request failed (the reason\n"
    "on standard error), 2 for a wrong command line.\n";

bool ReadAll(std::FILE* file, std::string& bytes) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    return !std::ferror(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc < 2 || argc > 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string input;
    if (!ReadAll(stdin, input) || input.size() > std::numeric_limits<std::uint32_t>::max()) {
        std::fprintf(stderr, "http_post: cannot read the body from standard input\n");
        return 1;
    }
    // Warnings on the way (why no connection could be made) on standard
    // error, before the exception's message (printed below, not by the
    // listener).
    StandardErrorListener::Install(kWantWarnings);
    try {
        const System::ByteArray body(input.data(), static_cast<std::uint32_t>(input.size()));
        const System::String url(platform::ToUtf16(argv[1]));
        const System::String proxy(platform::ToUtf16(argc == 3 ? argv[2] : ""));
        const System::String response = HttpRequest::Post(url, proxy, body);
        const std::string bytes = System::Encoder::Utf16ToNarrow(response.View());
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const System::Exception& e) {
        std::fprintf(stderr, "%s\n", platform::ToUtf8(e.GetMessageText()).c_str());
        return 1;
    }
}
