// CurlHandles: what the two libcurl users of this folder (HttpClient and
// HttpDownload) share: owning handles that release libcurl's objects, the
// once-per-process global set-up, and a header list that grows line by line.
//
//   if (curl::GlobalInit() != CURLE_OK) ...
//   const curl::EasyHandle easy(curl_easy_init());
//   curl::HeaderList headers;
//   if (!curl::AppendHeader(headers, "Pragma: no-cache")) ...  // out of memory
//
// Internal to platform/: only code here includes libcurl.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace platform::curl {

struct EasyCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct UrlCleanup {
    void operator()(CURLU* handle) const noexcept { curl_url_cleanup(handle); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
struct TextFree {
    void operator()(char* text) const noexcept { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;
using Text = std::unique_ptr<char, TextFree>;

// Once per process. libcurl 7.84 and later make this call thread-safe by
// itself; the static also keeps it from running more than once. The
// libraries' global state then lives until the process ends.
inline CURLcode GlobalInit() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    return code;
}

// Appends `line` to `headers`; false (the list unchanged) without memory.
inline bool AppendHeader(HeaderList& headers, const char* line) {
    curl_slist* list = curl_slist_append(headers.get(), line);
    if (!list)
        return false;
    if (!headers)
        headers.reset(list);
    return true;
}

}  // namespace platform::curl
