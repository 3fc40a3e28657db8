// Documents named by http: URLs: fetched from a real server on 127.0.0.1,
// parsed as they arrive, and every way a fetch can fail ending in one core
// error that names the URL.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "ChildProcess.h"
#include "HiveEnvironment.h"
#include "HttpTestServer.h"
#include "SvgTestDocument.h"
#include "platform/HttpClient.h"
#include "platform/Utf8.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

using httptest::Connection;
using httptest::HttpTestServer;
using httptest::ReceivedRequest;
using httptest::Reply;
using httptest::Response;

using svgtest::kIcon;
using svgtest::NewSvg;
using svgtest::ReadFile;
using svgtest::Saved;

// The core error of loading `url` into a new SVG document; empty when it
// loaded.
std::string LoadError(const std::string& url) {
    SmartPtr<XmlObject> svg = NewSvg();
    try {
        svg->LoadFromFile(platform::ToUtf16(url).c_str(), nullptr, 0);
    } catch (const ECoreException& error) {
        return platform::ToUtf8(error.GetMessageText());
    }
    return "";
}

constexpr std::string_view kDrawing =
    "<svg xmlns='http://www.w3.org/2000/svg'><rect x='1' width='2'/><text>hi</text></svg>";

TEST(HttpLoad, ADocumentIsFetchedWithAGetAndLoaded) {
    HttpTestServer server(Reply(Response("200 OK", kDrawing, "Content-Type: image/svg+xml\r\n")));
    SmartPtr<XmlObject> svg = NewSvg();
    svg->LoadFromFile(platform::ToUtf16(server.Url("/art/d.svg?v=2")).c_str(), nullptr, 0);
    EXPECT_EQ(Saved(*svg),
              "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"1\" width=\"2\"/>"
              "<text>hi</text></svg>");
    ASSERT_EQ(server.RequestCount(), 1u);
    const ReceivedRequest request = server.Requests()[0];
    EXPECT_EQ(request.RequestLine(), "GET /art/d.svg?v=2 HTTP/1.1");
    EXPECT_EQ(request.Header("User-Agent"), "client");
    EXPECT_EQ(request.Header("Pragma"), "no-cache");
    EXPECT_EQ(request.Header("Cookie"), "<none>");
    EXPECT_EQ(request.Header("Authorization"), "<none>");
}

TEST(HttpLoad, RedirectsAreFollowedALimitedNumberOfTimes) {
    HttpTestServer server([](Connection& connection, const ReceivedRequest& request) {
        const std::string line = request.RequestLine();
        if (line.find(" /moved ") != std::string::npos)
            connection.Send(Response("301 Moved Permanently", "", "Location: /here\r\n"));
        else if (line.find(" /loop ") != std::string::npos)
            connection.Send(Response("302 Found", "", "Location: /loop\r\n"));
        else
            connection.Send(Response("200 OK", kDrawing));
    });
    EXPECT_EQ(LoadError(server.Url("/moved")), "");
    const std::string loop = LoadError(server.Url("/loop"));
    EXPECT_EQ(loop.rfind(server.Url("/loop") + " (", 0), 0u) << loop;
    EXPECT_NE(loop.find("Maximum (10) redirects followed"), std::string::npos) << loop;
}

// Each failure is one core error: the URL, the position reached, and what
// the transfer or the parser reported.
TEST(HttpLoad, FailedFetchesNameTheUrl) {
    struct Case {
        const char* name;
        httptest::Responder responder;
        const char* reason;
    } cases[] = {
        {"error status", Reply(Response("404 Not Found", "<html>gone</html>")),
         "The requested URL returned error: 404"},
        {"closed mid-body",
         Reply("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n<svg "),
         "transfer closed with"},
        {"malformed head", Reply("HTTP/1.1 200 OK\r\nthis is no header\r\n\r\n<svg/>"), ""},
        {"not XML", Reply(Response("200 OK", "<html><p>page</html>")), ""},
    };
    for (auto& c : cases) {
        HttpTestServer server(std::move(c.responder));
        const std::string url = server.Url("/d.svg");
        const std::string error = LoadError(url);
        EXPECT_EQ(error.rfind(url + " (", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // Nobody listening: port 9 (discard) is closed on a test machine.
    const std::string dead = LoadError("http://127.0.0.1:9/d.svg");
    EXPECT_EQ(dead.rfind("http://127.0.0.1:9/d.svg (", 0), 0u) << dead;
    EXPECT_NE(dead.find("Cannot load 'http://127.0.0.1:9/d.svg'"), std::string::npos) << dead;
}

// The parser reads the body as it comes: a mistake early in a document
// whose server never finishes sending fails at once, long before any
// time-out, and the transfer is dropped.
TEST(HttpLoad, TheBodyIsParsedAsItArrives) {
    const platform::HttpClient::ScopedTimeoutsForTesting patient(
        {std::chrono::seconds(60), std::chrono::seconds(60)});
    HttpTestServer server([](Connection& connection, const ReceivedRequest&) {
        connection.Send(
            "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n"
            "<svg xmlns='http://www.w3.org/2000/svg'>\n<rect x='1'/>\n</oops>\n");
        connection.WaitForStop(std::chrono::seconds(60));
    });
    const auto started = std::chrono::steady_clock::now();
    const std::string error = LoadError(server.Url("/endless.svg"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(error.rfind(server.Url("/endless.svg") + " (3,", 0), 0u) << error;
}

TEST(HttpLoad, AStalledServerTimesOut) {
    const platform::HttpClient::ScopedTimeoutsForTesting quick(
        {std::chrono::seconds(5), std::chrono::seconds(1)});
    HttpTestServer server([](Connection& connection, const ReceivedRequest&) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<svg ");
        connection.WaitForStop(std::chrono::seconds(60));
    });
    const std::string error = LoadError(server.Url("/slow.svg"));
    EXPECT_NE(error.find("Cannot load '" + server.Url("/slow.svg") + "'"), std::string::npos)
        << error;
}

// xmldoc reads the root element's name from the start of the document (one
// request it drops early), then loads it (a second request).
TEST(HttpLoad, XmlDocTakesAUrl) {
    HiveEnvironment hives;
    HttpTestServer server(Reply(Response("200 OK", ReadFile(kIcon))));
    const ChildResult r = RunChild(std::string(COREKIT_XMLDOC),
                                   {"--no-validate", server.Url("/icon.svg")}, hives.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos) << r.out;

    const ChildResult missing =
        RunChild(std::string(COREKIT_XMLDOC), {"http://127.0.0.1:9/icon.svg"}, hives.env);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("error: "), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("http://127.0.0.1:9/icon.svg"), std::string::npos) << missing.err;
}

}  // namespace
