// CurlHandles: what the two libcurl users of this folder (HttpClient and
// HttpDownload) share: the once-per-process loading and global set-up of
// libcurl (CurlLibrary), owning handles that release libcurl's objects, and a
// header list that grows line by line.
//
//   std::string why;
//   const curl::Library* curl = curl::GlobalInit(&why);
//   if (!curl) ...  // `why` says why
//   const curl::EasyHandle easy(curl->easy_init());
//   curl::HeaderList headers;
//   if (!curl::AppendHeader(headers, "Pragma: no-cache")) ...  // out of memory
//
// Internal to platform/: only code here includes libcurl.
#pragma once

#include <memory>
#include <string>

#include "platform/CurlLibrary.h"

namespace platform::curl {

struct EasyCleanup {
    void operator()(CURL* handle) const noexcept { Loaded().easy_cleanup(handle); }
};
struct UrlCleanup {
    void operator()(CURLU* handle) const noexcept { Loaded().url_cleanup(handle); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const noexcept { Loaded().slist_free_all(list); }
};
struct TextFree {
    void operator()(char* text) const noexcept { Loaded().free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;
using Text = std::unique_ptr<char, TextFree>;

// Loads libcurl and sets it up, once per process; nullptr, with the reason
// in `why`, when either fails. libcurl 7.84 and later make its set-up
// thread-safe by itself; the static also keeps it from running more than
// once. The libraries' global state then lives until the process ends.
inline const Library* GlobalInit(std::string* why) {
    const Library* library = Load(why);
    if (!library)
        return nullptr;
    static const CURLcode code = library->global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
        *why = library->easy_strerror(code);
        return nullptr;
    }
    return library;
}

// Appends `line` to `headers`; false (the list unchanged) without memory.
inline bool AppendHeader(HeaderList& headers, const char* line) {
    curl_slist* list = Loaded().slist_append(headers.get(), line);
    if (!list)
        return false;
    if (!headers)
        headers.reset(list);
    return true;
}

}  // namespace platform::curl
