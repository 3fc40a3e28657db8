// CurlLibrary: libcurl, loaded with dlopen on the first HTTP transfer rather
// than with the program. Most programs built on corekit never make one, and
// libcurl with the TLS, Kerberos, LDAP and SSH libraries it brings is most of
// the shared libraries such a program would otherwise map, relocate and
// initialise at every start (about 4 ms a run).
//
//   std::string why;
//   const curl::Library* curl = curl::Load(&why);  // nullptr: `why` says why
//   CURL* easy = curl->easy_init();
//
// The entry points have libcurl's own types; the build still uses libcurl's
// headers. Internal to platform/.
#pragma once

// The type-checking macros of curl.h would wrap the names below.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <string>

namespace platform::curl {

// The name the loader looks for: the library Debian's libcurl4 installs,
// the one corekit is built against.
inline constexpr const char* kLibraryName = "libcurl.so.4";

struct Library {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_strerror) url_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_free) free;
};

// The library, loaded once per process (thread-safe) and kept until the
// process ends; nullptr when it cannot be loaded or lacks an entry point,
// with the loader's reason in `why` ("libcurl.so.4: cannot open shared
// object file: No such file or directory").
const Library* Load(std::string* why);

// The loaded library; only valid once Load has succeeded (every libcurl
// object that exists was made through it).
const Library& Loaded();

}  // namespace platform::curl
