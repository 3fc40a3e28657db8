// HttpClient: one HTTP POST exchange on libcurl, for HttpRequest.
//
// Post() sends a byte body to a URL and collects the whole response body, on
// an easy handle of its own that lives for that call only: no connection,
// cookie or cache survives it. It never throws for network trouble; the
// result names the stage that failed and libcurl's texts for it, and the
// caller turns that into its own errors:
//
//   const HttpClient::Result result = HttpClient::Post(url, proxy, bytes);
//   if (result.failure != HttpClient::Failure::kNone)
//       ...  // result.errorText, result.exchangeText
//
// The request is always `POST <path>?<query> HTTP/1.1` with `Host`,
// `User-Agent: client`, `Accept: */*`, `Content-Length` (also 0),
// `Pragma: no-cache` and `Cache-Control: no-cache`; nothing else is added
// (no Expect, Content-Type, Cookie or Authorization). Redirects are not
// followed. Calls on several threads run independently.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "modules/system/Export.h"

namespace platform {

class HttpClient {
public:
    // How long a call may wait: for the connection (name resolution, TCP and
    // TLS handshakes), and for any progress once connected (a response that
    // stalls, or a server that stops reading the body).
    struct Timeouts {
        std::chrono::milliseconds connect;
        std::chrono::seconds stall;
    };
    // A desktop Internet client's defaults.
    static constexpr Timeouts kDefaultTimeouts{std::chrono::seconds(60), std::chrono::seconds(30)};

    // The stage at which a call failed. The mapping of libcurl's codes onto
    // these is tabled in HttpClient.cpp.
    enum class Failure {
        kNone,
        kSession,        // libcurl or the easy handle could not be set up
        kUrlSyntax,      // libcurl's URL parser refused the URL
        kUrlComponents,  // parsed, but the host name or the path is empty
        kConnection,     // no HTTP connection can be made for the URL
        kRequest,        // the request could not be put together
        kSend,           // the exchange failed before the response head was complete
        kRead,           // the exchange failed while the response body was read
    };

    struct Result {
        Failure failure = Failure::kNone;
        // libcurl's fixed text for the failure's code (the URL parser's for
        // kUrlSyntax), for example "Couldn't connect to server".
        std::string errorText;
        // libcurl's own account of a failed exchange, naming what went wrong
        // in detail ("transfer closed with 12 bytes remaining to read");
        // empty when no exchange was attempted.
        std::string exchangeText;
        // The response body's bytes as received, also when a failure cut
        // them short.
        std::string body;
    };

    // `url` and `proxy` are UTF-8. An empty proxy uses libcurl's environment
    // settings (http_proxy, https_proxy, all_proxy, no_proxy); a non-empty
    // one is used for every host except local names, which go direct.
    static Result Post(std::string_view url, std::string_view proxy,
                       std::span<const std::uint8_t> body);

    // Whether `host` (as in a URL, IPv6 literals in brackets) bypasses an
    // explicit proxy: a name without a dot (which includes "localhost"), or
    // a loopback address (127.0.0.0/8, [::1]).
    static bool IsLocalHost(std::string_view host);

    // The time-outs in force: kDefaultTimeouts, or those of a test's
    // ScopedTimeoutsForTesting. HttpDownload waits by them too.
    static Timeouts CurrentTimeouts();

    // Test hook: while one of these lives, every Post in the process waits
    // according to `timeouts` instead of kDefaultTimeouts, so that tests of
    // stalling servers need not wait half a minute. Not for production use;
    // do not nest. The one part of the class the library exports, for the
    // tests of HttpRequest and of loading over HTTP.
    class COREKIT_API ScopedTimeoutsForTesting {
    public:
        explicit ScopedTimeoutsForTesting(Timeouts timeouts);
        ~ScopedTimeoutsForTesting();
        ScopedTimeoutsForTesting(const ScopedTimeoutsForTesting&) = delete;
        ScopedTimeoutsForTesting& operator=(const ScopedTimeoutsForTesting&) = delete;
    };
};

}  // namespace platform
