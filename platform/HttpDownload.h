// HttpDownload: fetches a document from an http: or https: URL and hands its
// bytes to the caller as they arrive, for the XML reader's parseURL.
//
//   const HttpDownload::Result result = HttpDownload::Get(url, [&](std::string_view piece) {
//       return parser.Feed(piece);  // false stops the transfer
//   });
//   if (!result.ok)
//       ...  // result.errorText names what went wrong
//
// The body is never gathered in one buffer: a 100 MB document costs the
// parser's memory, not 100 MB more. A GET on an easy handle of its own, with
// `User-Agent: client`, no cookies, no cache (`Pragma: no-cache`), no
// automatic authentication, redirects followed up to kMaxRedirects times
// within http and https, and the time-outs of HttpClient. A status of 400 or
// more is a failure before any byte reaches the sink. Calls on several
// threads run independently.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class HttpDownload {
public:
    static constexpr long kMaxRedirects = 10;

    // Receives the next piece of the body; false stops the transfer (the
    // result is then ok: the caller chose to stop).
    using Sink = std::function<bool(std::string_view piece)>;

    struct Result {
        bool ok = false;
        // libcurl's account of the failure ("Could not connect to server",
        // "The requested URL returned error: 404", "transfer closed with 12
        // bytes remaining to read"); empty when ok.
        std::string errorText;
    };

    // `url` is UTF-8.
    static Result Get(std::string_view url, const Sink& sink);

    // Whether `url` names a document this class fetches: it starts with
    // "http:" or "https:" written in lower case. The load rules read
    // "HTTP:doc" as a path, so a document path never turns into a request.
    static bool IsHttpUrl(std::u16string_view url);
};

}  // namespace platform
