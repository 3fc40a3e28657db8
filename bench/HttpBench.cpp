// The in-process cost of one HttpRequest::Post: a 1 KB body to a server on
// 127.0.0.1 that this program starts, answered with a short form text.
//
// Read the pair side by side: BM_HttpPostLoopback against
// BM_RawSocketPostLoopback, the same request bytes written to a bare socket
// and the answer read until the server closes. The raw figure is the floor
// that the kernel and the test server set (connect, one round trip, close);
// the difference is what the library and libcurl add per call (a new easy
// handle, URL parsing, the request's headers, the response's parsing and
// conversion). The server serves one connection at a time on its own thread.
#include <benchmark/benchmark.h>

#include <string>

#include "modules/system/ByteArray.h"
#include "modules/system/String.h"
#include "services/HttpRequest.h"
#include "tests/HttpTestServer.h"

namespace {

const std::string kAnswer = httptest::Response("200 OK", "status=ok&id=42");

void BM_HttpPostLoopback(benchmark::State& state) {
    httptest::HttpTestServer server(httptest::Reply(kAnswer));
    const std::string body(1024, 'b');
    const System::ByteArray bytes(body.data(), static_cast<std::uint32_t>(body.size()));
    const System::String url(server.Url("/submit?v=1"));
    const System::String noProxy(u"");
    for (auto _ : state)
        benchmark::DoNotOptimize(HttpRequest::Post(url, noProxy, bytes));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpPostLoopback)->UseRealTime();

void BM_RawSocketPostLoopback(benchmark::State& state) {
    httptest::HttpTestServer server(httptest::Reply(kAnswer));
    const std::string body(1024, 'b');
    const std::string request =
        "POST /submit?v=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
        "\r\nUser-Agent: client\r\nAccept: */*\r\nPragma: no-cache\r\n"
        "Cache-Control: no-cache\r\nContent-Length: 1024\r\n\r\n" +
        body;
    for (auto _ : state)
        benchmark::DoNotOptimize(httptest::RawExchange(server.Port(), request));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSocketPostLoopback)->UseRealTime();

}  // namespace
