// HttpClient's own rules, apart from any exchange.
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The hosts an explicit proxy is bypassed for (HttpRequest's proxy rule).
TEST(HttpClient, LocalNamesForTheProxyRule) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"localhost", true},
        {"intranet", true},
        {"127.0.0.1", true},
        {"127.200.0.9", true},
        {"[::1]", true},
        {"[::2]", false},
        {"[fe80::1]", false},
        {"example.org", false},
        {"127.example.org", false},
        {"10.0.0.1", false},
        {"localhost.localdomain", false},
    };
    for (const auto& [host, local] : cases)
        EXPECT_EQ(platform::HttpClient::IsLocalHost(host), local) << host;
}

}  // namespace
