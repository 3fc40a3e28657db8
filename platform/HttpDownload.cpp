/*
 * Streams an HTTP GET through libcurl into the caller's sink. Get builds a fresh easy handle with
 * its options, and libcurl hands each piece of the body to OnBody, which passes it to the sink
 * through a Transfer record. Transfer is the only state the callback and Get share: afterwards it
 * tells Get whether the sink chose to stop or threw. An exception from the sink is held until
 * easy_perform has returned and is then raised again from Get, so it never passes through
 * libcurl's C frames.
 */
#include "platform/HttpDownload.h"

#include <exception>
#include <memory>

#include "platform/CurlHandles.h"
#include "platform/HttpClient.h"

namespace platform {
namespace {

struct Transfer {
    const HttpDownload::Sink* sink;
    bool stopped = false;
    std::exception_ptr failure;  // thrown by the sink, raised again after cleanup
};

// libcurl's write callback; the element size it is given is 1 for body data, so count is the
// piece's length in bytes. Any return other than count makes libcurl abort the transfer, and the
// Transfer flags let Get tell a sink's false from a throw.
std::size_t OnBody(char* data, std::size_t, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    try {
        if ((*transfer.sink)(std::string_view(data, count)))
            return count;
        transfer.stopped = true;
    } catch (...) {
        transfer.failure = std::current_exception();
    }
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
}

}  // namespace

bool HttpDownload::IsHttpUrl(std::u16string_view url) {
    return url.starts_with(u"http:") || url.starts_with(u"https:");
}

HttpDownload::Result HttpDownload::Get(std::string_view url, const Sink& sink) {
    Result result;
    const curl::Library* curl = curl::GlobalInit(&result.errorText);
    if (!curl)
        return result;
    const curl::EasyHandle easy(curl->easy_init());
    if (!easy) {
        result.errorText = curl->easy_strerror(CURLE_FAILED_INIT);
        return result;
    }
    curl::HeaderList headers;
    for (const char* header : {"Pragma: no-cache", "Cache-Control: no-cache"}) {
        if (!curl::AppendHeader(headers, header)) {
            result.errorText = curl->easy_strerror(CURLE_OUT_OF_MEMORY);
            return result;
        }
    }
    const HttpClient::Timeouts timeouts = HttpClient::CurrentTimeouts();
    const std::string target(url);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Its address reaches OnBody through CURLOPT_WRITEDATA; it, errorBuffer and headers are read
    // by libcurl during easy_perform, so they must outlive that call.
    Transfer transfer{&sink, false, nullptr};
    CURL* handle = easy.get();
    // Options that only fail without memory or with a libcurl too old for
    // them; either way the transfer below reports it.
    curl->easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl->easy_setopt(handle, CURLOPT_URL, target.c_str());
    curl->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A status of 400 or more fails the transfer before any body reaches OnBody, and the error
    // buffer then names the status.
    curl->easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl->easy_setopt(handle, CURLOPT_USERAGENT, "client");
    curl->easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // An empty string asks for every content encoding libcurl supports and has it decode them, so
    // the sink sees the document's bytes rather than compressed ones.
    curl->easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    // Keeps libcurl from using signals for name-resolution time-outs, which several threads
    // calling Get need.
    curl->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                      static_cast<long>(timeouts.connect.count()));
    // With the next option: slower than 1 byte per second for timeouts.stall seconds aborts the
    // transfer, which ends a call to a stalled server.
    curl->easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.stall.count()));
    curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl->easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl->easy_perform(handle);
    // Checked before code, so a throwing sink never turns into an ordinary failure result.
    if (transfer.failure)
        std::rethrow_exception(transfer.failure);
    // A sink's false also ends with CURLE_WRITE_ERROR; stopped separates that case, which counts
    // as success, from other write errors.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.stopped)) {
        result.ok = true;
        return result;
    }
    // libcurl's detailed message when it wrote one, else the fixed text for the code.
    result.errorText = errorBuffer[0] ? errorBuffer : curl->easy_strerror(code);
    return result;
}

}  // namespace platform
