#include "platform/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <charconv>
#include <memory>
#include <new>

#include "platform/CurlHandles.h"

namespace platform {

// How libcurl's outcomes map onto the failure stages, and what HttpRequest
// raises for each (NetException messages 1025 to 1032):
//
// | libcurl outcome                                          | Stage          | Raised        |
// |----------------------------------------------------------|----------------|---------------|
// | curl_global_init fails; curl_easy_init gives no handle   | kSession       | no exchange   |
// |                                                          |                | text: Unrea-  |
// |                                                          |                | cheableCode   |
// | curl_url gives no handle (out of memory); curl_url_set   | kUrlSyntax     | 1025 with     |
// | refuses the URL with any CURLUE_* except CURLUE_NO_HOST  |                | curl_url_     |
// | (BAD_SCHEME, UNSUPPORTED_SCHEME, BAD_PORT_NUMBER, ...)   |                | strerror      |
// | CURLUE_NO_HOST; an empty authority that the parser lets  | kUrlComponents | 1026          |
// | through ("http:///x", "http:/x"); no path and no query   |                |               |
// | after the authority ("http://host", "http://host#f")     |                |               |
// | a scheme other than http or https (text of               | kConnection    | 1027 with     |
// | CURLE_UNSUPPORTED_PROTOCOL); curl_easy_setopt refuses a  |                | curl_easy_    |
// | connection option (CURLU, protocols, proxy, time-outs)   |                | strerror      |
// | curl_easy_setopt refuses a request option (body,         | kRequest       | 1028, same    |
// | headers, agent, version, authentication, callbacks);     |                |               |
// | curl_slist_append gives no list (CURLE_OUT_OF_MEMORY)    |                |               |
// | curl_easy_perform fails before the final response head   | kSend          | 1029, same    |
// | is complete: COULDNT_RESOLVE_HOST, COULDNT_RESOLVE_PROXY,|                |               |
// | COULDNT_CONNECT, OPERATION_TIMEDOUT (connect time-out,   |                |               |
// | or no progress for the stall time), SSL_CONNECT_ERROR,   |                |               |
// | PEER_FAILED_VERIFICATION and the other TLS codes,        |                |               |
// | SEND_ERROR, RECV_ERROR, GOT_NOTHING, WEIRD_SERVER_REPLY, |                |               |
// | UNSUPPORTED_PROTOCOL (an HTTP/0.9 answer), PROXY, ...    |                |               |
// | curl_easy_perform fails after the head: PARTIAL_FILE,    | kRead          | 1032 "Network |
// | RECV_ERROR, OPERATION_TIMEDOUT (the body stalls),        |                | error" (the   |
// | WRITE_ERROR (no memory for the body), ...                |                | exchange text |
// |                                                          |                | is dropped)   |
// | CURLE_OK without a single body byte                      | -              | 1030          |
//
// The line between kSend and kRead is the end of the final response head,
// not the end of the upload: a desktop Internet client's send call returns
// only once the response head has arrived, so everything up to it (name
// resolution, connection, TLS, upload, a malformed or missing head) fails
// as sending, and reading covers the body alone.

namespace {

std::atomic<std::int64_t> g_connectMilliseconds{HttpClient::kDefaultTimeouts.connect.count()};
std::atomic<std::int64_t> g_stallSeconds{HttpClient::kDefaultTimeouts.stall.count()};

using curl::EasyHandle;
using curl::GlobalInit;
using curl::HeaderList;
using curl::UrlHandle;

// What the callbacks collect while the exchange runs.
struct Exchange {
    std::string body;
    long status = 0;  // of the last status line seen
    bool headComplete = false;
};

std::size_t OnBody(char* data, std::size_t, std::size_t count, void* context) {
    try {
        static_cast<Exchange*>(context)->body.append(data, count);
        return count;
    } catch (const std::bad_alloc&) {
        return 0;  // CURLE_WRITE_ERROR
    }
}

// Interim 1xx heads are followed by another head; the first head with a
// final status ends the sending stage.
std::size_t OnHeader(char* data, std::size_t, std::size_t count, void* context) {
    auto& exchange = *static_cast<Exchange*>(context);
    const std::string_view line(data, count);
    if (line.starts_with("HTTP/")) {
        const std::size_t blank = line.find(' ');
        long status = 0;
        if (blank != std::string_view::npos)
            std::from_chars(line.data() + blank + 1, line.data() + line.size(), status);
        exchange.status = status;
    } else if ((line == "\r\n" || line == "\n") && exchange.status >= 200) {
        exchange.headComplete = true;
    }
    return count;
}

std::string GetPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl::Loaded().url_get(url, part, &text, 0) != CURLUE_OK)
        return {};
    return curl::Text(text).get();
}

// libcurl's parser is lenient about slashes ("http:///x" names the host "x")
// and always reports a path ("/" for none), so whether the URL itself holds
// a host and a path is read from its text: after "scheme:", "//" and a
// non-empty authority, then a path or query before any fragment.
bool HasHostAndPath(std::string_view url) {
    std::string_view rest = url.substr(url.find(':') + 1);
    if (!rest.starts_with("//"))
        return false;
    rest.remove_prefix(2);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    if (authorityEnd == 0 || authorityEnd == std::string_view::npos)
        return false;
    return rest[authorityEnd] != '#';
}

}  // namespace

bool HttpClient::IsLocalHost(std::string_view host) {
    const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (bracketed) {
        const std::string address(host.substr(1, host.size() - 2));
        in6_addr ip6{};
        return inet_pton(AF_INET6, address.c_str(), &ip6) == 1 && IN6_IS_ADDR_LOOPBACK(&ip6);
    }
    if (host.find('.') == std::string_view::npos)
        return true;
    const std::string name(host);
    in_addr ip4{};
    return inet_pton(AF_INET, name.c_str(), &ip4) == 1 && (ntohl(ip4.s_addr) >> 24) == 127;
}

HttpClient::Result HttpClient::Post(std::string_view url, std::string_view proxy,
                                    std::span<const std::uint8_t> body) {
    const auto failed = [](Failure failure, const char* text) {
        Result result;
        result.failure = failure;
        result.errorText = text;
        return result;
    };

    // Everything the easy handle points to outlives it: declared first, it is
    // destroyed last.
    Exchange exchange;
    char errorBuffer[CURL_ERROR_SIZE] = "";
    HeaderList headers;
    UrlHandle parsed;

    std::string why;
    const curl::Library* curl = GlobalInit(&why);
    if (!curl) {
        // No session could be made; why (libcurl not loadable, or its set-up
        // failed) is the one text there is about it.
        Result result = failed(Failure::kSession, why.c_str());
        result.exchangeText = why;
        return result;
    }
    const EasyHandle easy(curl->easy_init());
    if (!easy)
        return failed(Failure::kSession, curl->easy_strerror(CURLE_FAILED_INIT));

    parsed.reset(curl->url());
    if (!parsed)
        return failed(Failure::kUrlSyntax, curl->url_strerror(CURLUE_OUT_OF_MEMORY));
    const std::string urlText(url);
    const CURLUcode parse = curl->url_set(parsed.get(), CURLUPART_URL, urlText.c_str(), 0);
    if (parse == CURLUE_NO_HOST)
        return failed(Failure::kUrlComponents, curl->url_strerror(parse));
    if (parse != CURLUE_OK)
        return failed(Failure::kUrlSyntax, curl->url_strerror(parse));
    if (!HasHostAndPath(url))
        return failed(Failure::kUrlComponents, curl->url_strerror(CURLUE_NO_HOST));
    // Only the host, port, path and query take part: credentials written
    // into the URL are not sent.
    curl->url_set(parsed.get(), CURLUPART_USER, nullptr, 0);
    curl->url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl->url_set(parsed.get(), CURLUPART_OPTIONS, nullptr, 0);
    const std::string scheme = GetPart(parsed.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        return failed(Failure::kConnection, curl->easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));

    CURL* handle = easy.get();
    CURLcode code = CURLE_OK;
    const auto set = [curl, handle, &code](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = curl->easy_setopt(handle, option, value);
    };

    // The connection.
    set(CURLOPT_CURLU, parsed.get());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    if (!proxy.empty()) {
        // An explicit proxy also overrides the environment's no_proxy; an
        // empty proxy name makes libcurl go direct.
        const bool direct = IsLocalHost(GetPart(parsed.get(), CURLUPART_HOST));
        const std::string proxyText(direct ? std::string_view() : proxy);
        set(CURLOPT_PROXY, proxyText.c_str());
        set(CURLOPT_NOPROXY, "");
    }
    // https through a proxy (explicit or from the environment) tunnels with
    // CONNECT; the proxy's answer to that is not the server's response head.
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    const Timeouts timeouts = CurrentTimeouts();
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.stall.count()));
    set(CURLOPT_FOLLOWLOCATION, 0L);
    if (code != CURLE_OK)
        return failed(Failure::kConnection, curl->easy_strerror(code));

    // The request. "Expect:" and "Content-Type:" remove what libcurl would
    // add for a POST body; the other lines are sent as written.
    for (const char* line : {"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache",
                             "Expect:", "Content-Type:"}) {
        if (!curl::AppendHeader(headers, line))
            return failed(Failure::kRequest, curl->easy_strerror(CURLE_OUT_OF_MEMORY));
    }
    // A zero-length body still needs a pointer for libcurl to send
    // "Content-Length: 0" rather than read a body from standard input.
    static const char kNoBytes[1] = "";
    const char* bytes = body.empty() ? kNoBytes : reinterpret_cast<const char*>(body.data());
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_POSTFIELDS, bytes);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_USERAGENT, "client");
    set(CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_NONE));
    set(CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, &exchange);
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, &exchange);
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    if (code != CURLE_OK)
        return failed(Failure::kRequest, curl->easy_strerror(code));

    code = curl->easy_perform(handle);
    Result result;
    result.body = std::move(exchange.body);
    if (code != CURLE_OK) {
        result.failure = exchange.headComplete ? Failure::kRead : Failure::kSend;
        result.errorText = curl->easy_strerror(code);
        result.exchangeText = errorBuffer[0] != '\0' ? errorBuffer : result.errorText;
    }
    return result;
}

HttpClient::Timeouts HttpClient::CurrentTimeouts() {
    return {std::chrono::milliseconds(g_connectMilliseconds.load()),
            std::chrono::seconds(g_stallSeconds.load())};
}

HttpClient::ScopedTimeoutsForTesting::ScopedTimeoutsForTesting(Timeouts timeouts) {
    g_connectMilliseconds = timeouts.connect.count();
    g_stallSeconds = timeouts.stall.count();
}

HttpClient::ScopedTimeoutsForTesting::~ScopedTimeoutsForTesting() {
    g_connectMilliseconds = kDefaultTimeouts.connect.count();
    g_stallSeconds = kDefaultTimeouts.stall.count();
}

}  // namespace platform
