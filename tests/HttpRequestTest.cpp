// HttpRequest end to end: real requests to an HTTP server on 127.0.0.1 that
// records every byte it reads, through a real forwarding proxy, and the
// http_post example run as a program.
#include "services/HttpRequest.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "HttpTestServer.h"
#include "TempDir.h"
#include "modules/system/ByteArray.h"
#include "modules/system/Encoder.h"
#include "modules/system/Exception.h"
#include "platform/HttpClient.h"
#include "platform/Utf8.h"

namespace {

using httptest::Connection;
using httptest::ForwardingProxy;
using httptest::HttpTestServer;
using httptest::ReceivedRequest;
using httptest::Reply;
using httptest::Response;

// Path of the http_post example program, set at build time by COREKIT_HTTP_POST;
// ThePostExampleProgram and the libcurl loading test run it as a child process.
const std::string kHttpPost = COREKIT_HTTP_POST;

// What a call gave: the result text (as bytes, one per code unit), or what
// it raised.
struct Outcome {
    // True when the call threw a System::Exception; the other fields then describe that exception
    // and text stays empty.
    bool raised = false;
    // True only when the thrown object is a System::NetException, so a plain Exception with the
    // same message still compares unequal.
    bool netException = false;
    std::string message;  // UTF-8
    // The file name the exception reports through GetSourceFile, or empty when it reports none.
    std::string source;
    // The returned text, meaningful only when raised is false.
    std::string text;

    // The outcome of a call that returned: every other field keeps its default, so it never equals
    // a raised outcome.
    static Outcome Text(std::string text) {
        Outcome outcome;
        outcome.text = std::move(text);
        return outcome;
    }
    // The outcome of a NetException raised from the HttpRequest source with this message; all
    // expected network failures in this file are built this way.
    static Outcome Net(std::string message) {
        Outcome outcome;
        outcome.raised = true;
        outcome.netException = true;
        outcome.message = std::move(message);
        outcome.source = "HttpRequest";
        return outcome;
    }
    // The defaulted comparison checks all five fields, so an expected failure must match kind and
    // source as well as message.
    bool operator==(const Outcome&) const = default;
};

// gtest finds this overload for Outcome and uses it in failure messages, printing the kind,
// message and source, or the text in quotes.
void PrintTo(const Outcome& outcome, std::ostream* out) {
    if (outcome.raised)
        *out << (outcome.netException ? "NetException" : "Exception") << " \"" << outcome.message
             << "\" from " << outcome.source;
    else
        *out << "text \"" << outcome.text << "\"";
}

// Post results hold one unit per response byte: they are compared as those
// bytes. Other texts are compared as UTF-8.
Outcome Capture(const std::function<System::String()>& call, bool narrow = true) {
    // Only System::Exception is caught; anything else thrown escapes and fails the test on its
    // own.
    Outcome outcome;
    try {
        const System::String text = call();
        // With narrow set, each UTF-16 unit becomes one byte, so a response byte 0xE9 comes back
        // as the single byte 0xE9; UTF-8 would turn that unit into two bytes and break the byte
        // comparison.
        outcome.text =
            narrow ? System::Encoder::Utf16ToNarrow(text.View()) : platform::ToUtf8(text.View());
    } catch (const System::Exception& e) {
        outcome.raised = true;
        // The dynamic_cast separates NetException from other System::Exception types; the
        // form-value test relies on this being false.
        outcome.netException = dynamic_cast<const System::NetException*>(&e) != nullptr;
        outcome.message = platform::ToUtf8(e.GetMessageText());
        // GetSourceFile can give a null pointer; mapping it to empty keeps the comparison well
        // defined.
        outcome.source = e.GetSourceFile() ? e.GetSourceFile() : "";
    }
    return outcome;
}

// An empty proxy string means no explicit proxy, which leaves the choice to the environment, as
// WithoutAProxyTheEnvironmentDecides shows.
Outcome Post(const std::string& url, const std::string& body, const std::string& proxy = "") {
    return Capture([&] {
        // The body is copied into a ByteArray with a 32-bit length; the largest body here, 100 MB,
        // fits easily.
        const System::ByteArray bytes(body.data(), static_cast<std::uint32_t>(body.size()));
        return HttpRequest::Post(System::String(url), System::String(proxy), bytes);
    });
}

// The request every Post sends, byte for byte.
std::string ExpectedRequest(const std::string& target, const std::string& host,
                            const std::string& body) {
    // Header set and order are fixed, and Content-Length is always sent, even for an empty body:
    // target "/empty" with body "" ends in "Content-Length: 0\r\n\r\n". No Expect or Authorization
    // header appears, so a byte-exact match proves neither was sent.
    return "POST " + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: client\r\nAccept: */*\r\nPragma: no-cache\r\n"
           "Cache-Control: no-cache\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A port on 127.0.0.1 where nothing listens.
std::uint16_t ClosedPort() {
    // The server exists only inside the braces to have the system pick a free port; once it is
    // destroyed, nothing listens on that port.
    std::uint16_t port;
    {
        HttpTestServer server(Reply(""));
        port = server.Port();
    }
    return port;
}

// Every test runs without the environment's proxy settings.
class Http : public testing::Test {
protected:
    // Each proxy variable that is set is saved in saved_ before all eight are removed, so the
    // posts in a test see no proxy from the environment.
    void SetUp() override {
        for (const char* name : kProxyVariables) {
            if (const char* value = getenv(name))
                saved_[name] = value;
            unsetenv(name);
        }
    }
    // Everything is unset first, which clears any variable a test set, and then only the saved
    // values come back.
    void TearDown() override {
        for (const char* name : kProxyVariables)
            unsetenv(name);
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    // Both lowercase and uppercase spellings are listed so that neither form leaks into a test.
    static constexpr const char* kProxyVariables[] = {"http_proxy", "https_proxy", "all_proxy",
                                                      "no_proxy",   "HTTP_PROXY",  "HTTPS_PROXY",
                                                      "ALL_PROXY",  "NO_PROXY"};
    // Holds only the variables that were set at SetUp; the others stay unset after TearDown.
    std::map<std::string, std::string> saved_;
};

TEST_F(Http, SendsThePostRequestByteForByte) {
    const std::string twoMegabytes(2 * 1024 * 1024, 'm');
    struct Case {
        const char* what;
        std::string urlTail;  // after "http://<credentials>127.0.0.1:<port>"
        std::string target;   // what the request line names
        std::string body;
        std::string credentials = "";
    };
    // The target differs from the URL tail in two cases: the fragment is dropped ("/f?x=1#part"
    // sends "/f?x=1") and a bare query gains a slash ("?only=1" sends "/?only=1").
    const std::vector<Case> cases = {
        {"path and query", "/submit?a=1&b=two", "/submit?a=1&b=two", "name=value&x=1"},
        {"empty body: Content-Length 0", "/empty", "/empty", ""},
        {"binary body", "/bin", "/bin", std::string("\0\x01\xff\r\n\0", 6)},
        {"a single slash as the path", "/", "/", "x"},
        {"escapes are sent as written", "/a%20b?q=%41+c", "/a%20b?q=%41+c", "e"},
        {"the fragment stays behind", "/f?x=1#part", "/f?x=1", "f"},
        {"a query without a path", "?only=1", "/?only=1", "q"},
        {"credentials in the URL are not sent", "/private", "/private", "c", "user:secret@"},
        {"a body above libcurl's 100-continue size", "/big", "/big", twoMegabytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server per case keeps Requests() down to this case's single request.
        HttpTestServer server(Reply(Response("200 OK", "thanks")));
        // The Host header must carry the port, so the expected host is built with it.
        const std::string host = "127.0.0.1:" + std::to_string(server.Port());
        EXPECT_EQ(Post("http://" + c.credentials + host + c.urlTail, c.body),
                  Outcome::Text("thanks"));
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        // raw holds every byte the server read, so header order, spacing and the body are all
        // checked at once.
        EXPECT_EQ(requests[0].raw, ExpectedRequest(c.target, host, c.body));
    }
}

TEST_F(Http, ReturnsTheResponseBodyAsNarrowText) {
    struct Case {
        const char* what;
        std::string response;
        std::string text;
    };
    // An error status or a redirect returns its body instead of raising, and the text stops at the
    // first zero byte: "abc\0def" gives "abc", and "\0x" gives empty text.
    const std::vector<Case> cases = {
        {"plain body", Response("200 OK", "status=ok&id=42"), "status=ok&id=42"},
        {"the text ends at a zero byte", Response("200 OK", std::string("abc\0def", 7)), "abc"},
        {"a zero first byte gives empty text", Response("200 OK", std::string("\0x", 2)), ""},
        {"each byte becomes one unit", Response("200 OK", "caf\xe9 \xff\x80"), "caf\xe9 \xff\x80"},
        {"an error status returns its body", Response("500 Internal Server Error", "oops"), "oops"},
        {"not found returns its body", Response("404 Not Found", "<h1>404</h1>"), "<h1>404</h1>"},
        {"chunked transfer coding",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n "
         "world\r\n0\r\n\r\n",
         "hello world"},
        {"body until the connection closes", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto end",
         "to end"},
        {"an interim 100 Continue first",
         "HTTP/1.1 100 Continue\r\n\r\n" + Response("200 OK", "after continue"), "after continue"},
        {"a redirect is not followed", Response("302 Found", "moved", "Location: /elsewhere\r\n"),
         "moved"},
        {"cookies are ignored", Response("200 OK", "cookie", "Set-Cookie: session=1\r\n"),
         "cookie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server(Reply(c.response));
        EXPECT_EQ(Post(server.Url("/r"), "body"), Outcome::Text(c.text));
        // One request per case shows that neither the 302 case nor the interim 100 Continue led to
        // a second request.
        EXPECT_EQ(server.RequestCount(), 1u);
    }
}

TEST_F(Http, EmptyResponseBodyRaises1030WhateverTheStatus) {
    // Empty bodies with 200, 204 and 302 status, and with a close-delimited body, all give the
    // same NetException, so the check does not depend on the status code.
    for (const std::string& response :
         {Response("200 OK", ""), std::string("HTTP/1.1 204 No Content\r\n\r\n"),
          Response("302 Found", "", "Location: /again\r\n"),
          std::string("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")}) {
        SCOPED_TRACE(response);
        // Each response gets its own server so a failure in one does not affect the next.
        HttpTestServer server(Reply(response));
        EXPECT_EQ(Post(server.Url("/"), "x"),
                  Outcome::Net("Zero-length server response not expected."));
    }
}

TEST_F(Http, UrlsThatCannotBeSplitOrLackAHostOrPath) {
    HttpTestServer server(Reply(Response("200 OK", "reached")));
    const std::string port = std::to_string(server.Port());
    struct Case {
        std::string url;
        std::string message;
    };
    // A URL with no path, ending at the port or at a fragment, is rejected as "Invalid
    // components"; ftp: passes the parse and only fails when the connection is set up.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:" + port, "Error parsing url : Invalid components"},
        {"http://127.0.0.1:" + port + "#top", "Error parsing url : Invalid components"},
        {"http:///path", "Error parsing url : Invalid components"},
        {"http:/127.0.0.1:" + port + "/path", "Error parsing url : Invalid components"},
        {"http://", "Error parsing url : Invalid components"},
        {"http://:" + port + "/x", "Error parsing url : Invalid components"},
        {"not a url", "Error parsing url : Bad scheme"},
        {"", "Error parsing url : Bad scheme"},
        {"127.0.0.1:" + port + "/x", "Error parsing url : Unsupported URL scheme"},
        {"gopherish://127.0.0.1/x", "Error parsing url : Unsupported URL scheme"},
        {"http://127.0.0.1:99999/x",
         "Error parsing url : Port number was not a decimal number between 0 and 65535"},
        {"http://bad host/x", "Error parsing url : Bad hostname"},
        {"http://127.0.0.1:" + port + "/a b", "Error parsing url : Bad path"},
        {"ftp://127.0.0.1:" + port + "/x",
         "Server connection could not be established: Unsupported protocol."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Post(c.url, "x"), Outcome::Net(c.message));
    }
    // No request reached the server, including "/a b", whose host and port are correct, so every
    // rejection happens before connecting.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Http, FailuresBeforeTheResponseHeadRaise1029) {
    HttpTestServer plain(Reply(Response("200 OK", "plain")));
    struct Case {
        const char* what;
        std::string url;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"nothing listens on the port", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/",
         "Failed to send the request: Couldn't connect to server"},
        {"the name does not resolve", "http://no-such-host.invalid/",
         "Failed to send the request: Couldn't resolve host name"},
        {"https: to a plain HTTP server (the TLS handshake fails)",
         "https://127.0.0.1:" + std::to_string(plain.Port()) + "/",
         "Failed to send the request: SSL connect error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Post(c.url, "x"), Outcome::Net(c.message));
    }
    // TLS was attempted: the plain server read a TLS handshake record.
    const auto requests = plain.Requests();
    // Only the https case touched plain; the other two cases never reach it, so exactly one
    // request is recorded.
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_FALSE(requests[0].raw.empty());
    EXPECT_EQ(requests[0].raw[0], '\x16');
}

// A server's behaviour and what a post to it gives.
struct ResponderCase {
    // Label shown by SCOPED_TRACE.
    const char* what;
    // How the server answers each request.
    httptest::Responder responder;
    // What Post should give against that server.
    Outcome outcome;
};

TEST_F(Http, BrokenAndMalformedResponses) {
    // Short helper so each case reads as the raw bytes the server sends.
    const auto send = [](std::string bytes) { return Reply(std::move(bytes)); };
    // Resets the connection instead of closing it normally, which libcurl reports differently from
    // a plain close.
    const httptest::Responder reset = [](Connection& connection, const ReceivedRequest&) {
        connection.Reset();
    };
    // Failures after the head all give this one message without libcurl's detail, unlike failures
    // before the head.
    const std::string networkError = "Network error";
    const std::vector<ResponderCase> cases = {
        // Before the response head is complete: the send stage.
        {"closed without an answer", send(""),
         Outcome::Net("Failed to send the request: Server returned nothing (no headers, no data)")},
        {"reset without an answer", reset,
         Outcome::Net("Failed to send the request: Failure when receiving data from the peer")},
        // libcurl takes a head cut short by the end of the connection for a
        // whole one, without a body.
        {"closed in the middle of the head", send("HTTP/1.1 200 OK\r\nContent-Le"),
         Outcome::Net("Zero-length server response not expected.")},
        // Without a status line libcurl sees an HTTP/0.9 answer, which it
        // refuses.
        {"not HTTP at all", send("garbage\r\n\r\n"),
         Outcome::Net("Failed to send the request: Unsupported protocol")},
        {"an unreadable status line", send("HTTP/1.1 abc\r\nContent-Length: 1\r\n\r\nx"),
         Outcome::Net("Failed to send the request: Unsupported protocol")},
        {"a header line without a colon",
         send("HTTP/1.1 200 OK\r\nno colon here\r\nContent-Length: 1\r\n\r\nx"),
         Outcome::Net("Failed to send the request: Weird server reply")},
        {"an unreadable Content-Length", send("HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nx"),
         Outcome::Net("Failed to send the request: Weird server reply")},
        // libcurl's code for a head above its 100 KB limit.
        {"a head larger than libcurl accepts",
         send("HTTP/1.1 200 OK\r\nX-Big: " + std::string(300 * 1024, 'h') + "\r\n\r\nx"),
         Outcome::Net("Failed to send the request: Out of memory")},
        // After the head: the read stage.
        {"closed in the middle of the body",
         send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial"), Outcome::Net(networkError)},
        {"closed in the middle of a chunk",
         send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nshort"),
         Outcome::Net(networkError)},
        {"a malformed chunk size",
         send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
         Outcome::Net(networkError)},
    };
    for (const ResponderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server per case, so each responder sees only its own request.
        HttpTestServer server(c.responder);
        EXPECT_EQ(Post(server.Url("/"), "x"), c.outcome);
    }
}

TEST_F(Http, ARedirectLoopEndsAfterTheFirstAnswer) {
    // The Location points back to the same path, so following it would loop; Post returns the 307
    // body instead and the server sees one request.
    HttpTestServer server(Reply(Response("307 Temporary Redirect", "again", "Location: /\r\n")));
    EXPECT_EQ(Post(server.Url("/"), "x"), Outcome::Text("again"));
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(Http, AStallingServerFailsAfterTheStallTime) {
    // Sets the client's two time limits to 5 s and 1 s while this object lives, so the stalls end
    // in seconds instead of minutes.
    const platform::HttpClient::ScopedTimeoutsForTesting shortWaits(
        {std::chrono::seconds(5), std::chrono::seconds(1)});
    // Sends the given bytes and then holds the connection open for up to five minutes, so only the
    // client's time limit can end the wait.
    const auto stallAfter = [](std::string bytes) -> httptest::Responder {
        return [bytes](Connection& connection, const ReceivedRequest&) {
            connection.Send(bytes);
            connection.WaitForStop(std::chrono::minutes(5));
        };
    };
    // A stall before the head is complete gives libcurl's timeout message; a stall inside the body
    // gives the generic read-stage message.
    const std::vector<ResponderCase> cases = {
        {"no answer at all", stallAfter(""),
         Outcome::Net("Failed to send the request: Timeout was reached")},
        {"half a head", stallAfter("HTTP/1.1 200 OK\r\n"),
         Outcome::Net("Failed to send the request: Timeout was reached")},
        {"part of the body", stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nh"),
         Outcome::Net("Network error")},
    };
    // The cases wait side by side, each on a thread and a server of its own.
    std::vector<Outcome> outcomes(cases.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each thread writes only its own slot of outcomes, so no locking is needed; the joins
        // come before any slot is read.
        threads.emplace_back([&, i] {
            HttpTestServer server(cases[i].responder);
            outcomes[i] = Post(server.Url("/"), "x");
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcomes[i], cases[i].outcome) << cases[i].what;
}

TEST_F(Http, AHundredMegabyteBodyArrivesWhole) {
    HttpTestServer server([](Connection& connection, const ReceivedRequest& request) {
        const std::string_view body = request.Body();
        // Checks that every received byte is 'z', so a lost, reordered or corrupted part shows up
        // as "mixed" instead of passing on length alone.
        const bool uniform = body.find_first_not_of('z') == std::string_view::npos;
        connection.Send(Response("200 OK", "received " + std::to_string(body.size()) +
                                               (uniform ? " bytes" : " mixed bytes")));
    });
    const std::string body(100 * 1024 * 1024, 'z');
    // 100 * 1024 * 1024 is 104857600, the length the server must report for the whole body.
    EXPECT_EQ(Post(server.Url("/upload"), body), Outcome::Text("received 104857600 bytes"));
}

TEST_F(Http, AnExplicitProxyCarriesAllButLocalNames) {
    HttpTestServer server([](Connection& connection, const ReceivedRequest& request) {
        connection.Send(Response("200 OK", "server got " + request.RequestLine()));
    });
    const std::string port = std::to_string(server.Port());
    struct Case {
        const char* what;
        std::string host;
        bool viaProxy;
        Outcome outcome;
    };
    // Only the name with a dot is sent through the proxy; localhost, a loopback address and a name
    // without a dot go direct.
    const std::vector<Case> cases = {
        {"a name with a dot goes through the proxy", "server.test", true,
         Outcome::Text("server got POST /p?q=1 HTTP/1.1")},
        {"localhost goes direct", "localhost", false,
         Outcome::Text("server got POST /p?q=1 HTTP/1.1")},
        {"a loopback address goes direct", "127.0.0.1", false,
         Outcome::Text("server got POST /p?q=1 HTTP/1.1")},
        // The proxy would have reached the server; going direct, the name
        // does not resolve.
        {"a name without a dot goes direct", "corekit-no-such-host", false,
         Outcome::Net("Failed to send the request: Couldn't resolve host name")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new proxy per case, so its Requests() counts only this case.
        ForwardingProxy proxy;
        const std::string authority = c.host + ":" + port;
        EXPECT_EQ(Post("http://" + authority + "/p?q=1", "proxied body",
                       "127.0.0.1:" + std::to_string(proxy.Port())),
                  c.outcome);
        const auto seen = proxy.Requests();
        ASSERT_EQ(seen.size(), c.viaProxy ? 1u : 0u);
        if (c.viaProxy) {
            // Through a proxy the request line carries the absolute URL, while Host keeps the
            // authority as written.
            EXPECT_EQ(seen[0].RequestLine(), "POST http://" + authority + "/p?q=1 HTTP/1.1");
            EXPECT_EQ(seen[0].Header("Host"), authority);
            EXPECT_EQ(seen[0].Header("Pragma"), "no-cache");
            EXPECT_EQ(seen[0].Body(), "proxied body");
        }
    }
    // What reached the server through the proxy is the same request.
    const auto reached = server.Requests();
    ASSERT_EQ(reached.size(), 3u);
    EXPECT_EQ(reached[0].RequestLine(), "POST /p?q=1 HTTP/1.1");
    EXPECT_EQ(reached[0].Header("Host"), "server.test:" + port);
    EXPECT_EQ(reached[0].Header("User-Agent"), "client");
    EXPECT_EQ(reached[0].Body(), "proxied body");
}

TEST_F(Http, WithoutAProxyTheEnvironmentDecides) {
    HttpTestServer server(Reply(Response("200 OK", "reached")));
    ForwardingProxy proxy;
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.Port());
    const std::string url = "http://server.test:" + std::to_string(server.Port()) + "/env";
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string explicitProxy;
        Outcome outcome;
        // How many requests this case sends through the proxy.
        std::size_t proxied;
    };
    // server.test does not resolve directly, so a direct attempt fails this way; that is how a
    // direct case is told apart from a proxied one.
    const Outcome unresolved =
        Outcome::Net("Failed to send the request: Couldn't resolve host name");
    const std::vector<Case> cases = {
        {"no settings: direct", {}, "", unresolved, 0},
        {"http_proxy", {{"http_proxy", proxyUrl}}, "", Outcome::Text("reached"), 1},
        {"all_proxy", {{"all_proxy", proxyUrl}}, "", Outcome::Text("reached"), 1},
        {"no_proxy names the host",
         {{"http_proxy", proxyUrl}, {"no_proxy", "server.test"}},
         "",
         unresolved,
         0},
        {"an explicit proxy ignores no_proxy",
         {{"no_proxy", "server.test"}},
         "127.0.0.1:" + std::to_string(proxy.Port()),
         Outcome::Text("reached"),
         1},
    };
    // A running total, because one proxy serves all cases and its count never resets.
    std::size_t proxied = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Variables are set only around this case's post and removed right after, so the next case
        // starts clean; TearDown restores the rest.
        for (const auto& [name, value] : c.environment)
            setenv(name.c_str(), value.c_str(), 1);
        EXPECT_EQ(Post(url, "e", c.explicitProxy), c.outcome);
        for (const auto& [name, value] : c.environment)
            unsetenv(name.c_str());
        proxied += c.proxied;
        EXPECT_EQ(proxy.RequestCount(), proxied);
    }
}

TEST_F(Http, CallsOnSeveralThreadsRunIndependently) {
    HttpTestServer server([](Connection& connection, const ReceivedRequest& request) {
        connection.Send(Response("200 OK", "echo " + std::string(request.Body())));
    });
    constexpr int kThreads = 4;
    constexpr int kCalls = 8;
    std::vector<std::vector<Outcome>> outcomes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                // Each body is unique, for example thread 2, call 5 sends "205", so a reply handed
                // to the wrong call would not match.
                outcomes[t].push_back(Post(server.Url("/t"), std::to_string(t * 100 + i)));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kCalls; ++i)
            EXPECT_EQ(outcomes[t][i], Outcome::Text("echo " + std::to_string(t * 100 + i)));
    }
    // Four threads times eight calls gives 32 requests, none lost or repeated.
    EXPECT_EQ(server.RequestCount(), static_cast<std::size_t>(kThreads * kCalls));
}

TEST(HttpFormValue, ReadsTheValueOfANameAtAPairStart) {
    struct Case {
        std::u16string text;
        std::u16string name;
        std::optional<std::u16string> value;  // none: the name is missing
    };
    // A name matches only at the start or right after '&' ("userid=7" has no "id"), case counts,
    // and the first match wins. The value runs to the next '&' and keeps '=' and escapes as
    // written.
    const std::vector<Case> cases = {
        {u"a=1&b=2", u"b", u"2"},
        {u"a=1&b=2", u"a", u"1"},
        {u"userid=7&id=3", u"id", u"3"},
        {u"userid=7", u"id", std::nullopt},
        {u"ab=1&b=2", u"b", u"2"},
        {u"a=1&b=2", u"c", std::nullopt},
        {u"", u"a", std::nullopt},
        {u"a", u"a", std::nullopt},
        {u"a=1&a=2", u"a", u"1"},
        {u"a=&b=2", u"a", u""},
        {u"a=1&b=", u"b", u""},
        {u"a=b=c&d=1", u"a", u"b=c"},
        {u"x=%41+b&y=1", u"x", u"%41+b"},
        {u"B=1&b=2", u"b", u"2"},
        {u"b=1", u"B", std::nullopt},
        {u"\u00e9t\u00e9=\u20ac&x=1", u"\u00e9t\u00e9", u"\u20ac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.text) + " / " + platform::ToUtf8(c.name));
        // Values are compared as UTF-8 because some, such as the euro sign, are not single bytes.
        const Outcome outcome = Capture(
            [&] { return GetFormValue(System::String(c.text), System::String(c.name)); }, false);
        if (c.value) {
            EXPECT_EQ(outcome, Outcome::Text(platform::ToUtf8(*c.value)));
        } else {
            // A missing name raises a plain Exception, not a NetException, with this message and
            // the HttpRequest source.
            Outcome unreacheable;
            unreacheable.raised = true;
            unreacheable.message = "An unreacheable code exception has occured.";
            unreacheable.source = "HttpRequest";
            EXPECT_EQ(outcome, unreacheable);
        }
    }
}

TEST_F(Http, ThePostExampleProgram) {
    HttpTestServer server([](Connection& connection, const ReceivedRequest& request) {
        // The reply ends in bytes outside ASCII, so the program must copy the body to standard
        // output byte for byte.
        connection.Send(Response("200 OK", "got " + std::string(request.Body()) + "\xe9\x01"));
    });
    ForwardingProxy proxy;
    TempDir dir;
    // The input holds 0xFF and a CR LF, which must reach the server unchanged.
    const std::string input = dir.Write("body.bin", "in\xffput\r\n");
    const std::string answer = "got in\xffput\r\n\xe9\x01";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"posts standard input", {server.Url("/x")}, 0, answer, ""},
        {"through a proxy",
         {"http://server.test:" + std::to_string(server.Port()) + "/x",
          "127.0.0.1:" + std::to_string(proxy.Port())},
         0,
         answer,
         ""},
        {"a failure prints the message",
         {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"},
         1,
         "",
         "Failed to send the request: Couldn't connect to server\n"},
        {"no URL", {}, 2, "", "usage: http_post URL [PROXY] < BODY\n"},
        {"too many arguments", {"a", "b", "c"}, 2, "", "usage: http_post URL [PROXY] < BODY\n"},
    };
    // --help says how it is called, on standard output, and reads nothing.
    for (const std::string help : {"--help", "-h"}) {
        // Help is written to standard output with exit status 0, and nothing is read from standard
        // input.
        const ChildResult result = RunChild(kHttpPost, {help});
        EXPECT_EQ(result.status, 0) << help;
        EXPECT_EQ(
            result.out.rfind("usage: http_post URL [PROXY] < BODY\n\nSends standard input", 0), 0u)
            << result.out;
        EXPECT_NE(result.out.find("\nExit status: 0 "), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The program runs through /bin/sh so that standard input can come from the file; each
        // argument is single-quoted.
        std::string command = "exec '" + kHttpPost + "'";
        for (const std::string& argument : c.arguments)
            command += " '" + argument + "'";
        const ChildResult result = RunChild("/bin/sh", {"-c", command + " < '" + input + "'"});
        // Exit status 0 means sent, 1 means a failed transfer with its message on standard error,
        // and 2 means wrong arguments with the usage line.
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // Only the "through a proxy" case used the proxy.
    EXPECT_EQ(proxy.RequestCount(), 1u);
}

// libcurl is loaded for the first transfer, not with the program: a program
// that makes none starts and works without it, and one that makes one says
// why it could not (the loader's reason) instead of failing to start.
TEST_F(Http, LibcurlIsLoadedForTheFirstTransferOnly) {
    TempDir dir;
    const std::string svg =
        dir.Write("a.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect width='1'/></svg>");
    const std::string body = dir.Write("body.txt", "x");
    struct Case {
        const char* what;
        std::string file;  // the content of the libcurl.so.4 found first
        std::string reason;
    };
    const Case cases[] = {
        {"not a library", "garbage", "libcurl.so.4: file too short"},
        {"a library without libcurl's functions", "zlib", "undefined symbol: curl_global_init"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, named after its file, and LD_LIBRARY_PATH puts it first,
        // so the loader finds this libcurl.so.4 before any installed one.
        const std::string folder = dir.File(c.file);
        std::filesystem::create_directories(folder);
        if (c.file == "zlib")
            std::filesystem::copy_file("/lib/x86_64-linux-gnu/libz.so.1", folder + "/libcurl.so.4");
        else
            dir.Write(c.file + "/libcurl.so.4", "garbage");
        const std::map<std::string, std::string> env = {{"LD_LIBRARY_PATH", folder}};
        // Loading a local file makes no transfer, so xmldoc must start and succeed even though the
        // libcurl it would find is broken.
        const ChildResult loaded = RunChild(COREKIT_XMLDOC, {"--no-validate", svg}, env);
        EXPECT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_NE(loaded.out.find("<rect width=\"1\"/>"), std::string::npos) << loaded.out;

        const ChildResult posted =
            RunChild("/bin/sh",
                     {"-c", "exec '" + kHttpPost + "' http://127.0.0.1:1/ < '" + body + "'"}, env);
        EXPECT_EQ(posted.status, 1);
        // The loader's reason comes after a warning prefix, and the post then fails with the
        // generic network error.
        EXPECT_EQ(posted.err.rfind("warning: Internet connection could not be created: ", 0), 0u)
            << posted.err;
        EXPECT_NE(posted.err.find(c.reason), std::string::npos) << posted.err;
        EXPECT_TRUE(posted.err.ends_with("\nNetwork error\n")) << posted.err;
    }
}

}  // namespace
