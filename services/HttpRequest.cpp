#include "services/HttpRequest.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "modules/system/Encoder.h"
#include "modules/system/Exception.h"
#include "platform/HttpClient.h"
#include "platform/Utf8.h"
#include "services/Logger.h"

namespace {

using Failure = platform::HttpClient::Failure;

// Message ids of the failure stages (platform/HttpClient.cpp tables which
// libcurl outcomes reach which stage):
//
// | Stage          | Raised                                                      |
// |----------------|-------------------------------------------------------------|
// | kSession       | ReadResponseInfo("Internet connection could not be created") |
// | kUrlSyntax     | 1025 "Error parsing url : {0}"                              |
// | kUrlComponents | 1026 "Error parsing url : Invalid components"               |
// | kConnection    | 1027 "Server connection could not be established: {0}."     |
// | kRequest       | 1028 "Failed to submit server request: {0}"                 |
// | kSend          | 1029 "Failed to send the request: {0}"                      |
// | kRead          | ReadResponseInfo("Server communication error occured")      |
// | no body bytes  | 1030 "Zero-length server response not expected."            |
//
// {0} is libcurl's text for the failure.
enum : std::int32_t {
    kErrorParsingUrl = 1025,
    kInvalidComponents = 1026,
    kConnectionFailed = 1027,
    kRequestFailed = 1028,
    kSendFailed = 1029,
    kZeroLengthResponse = 1030,
    kNetworkError = 1032,
};

System::String FromUtf8(std::string_view text) {
    return System::String(platform::ToUtf16(text));
}

// Raises for a failure whose cause the text of the last exchange describes.
// With that text (libcurl gives one for every exchange it attempted):
// message 1032, made with "<description> - <text>" as its argument; 1032 has
// no placeholder, so the message reads "Network error". Without one (no
// exchange was attempted): UnreacheableCodeException. Message 1031, for a
// text that cannot be fetched, does not arise: the text is always at hand.
[[noreturn]] void ReadResponseInfo(const char16_t* description, const std::string& exchangeText) {
    if (exchangeText.empty())
        COREKIT_RAISE(System::UnreacheableCodeException());
    System::String argument(description);
    argument.Append(System::String(u" - ")).Append(FromUtf8(exchangeText));
    COREKIT_RAISE(System::NetException(kNetworkError, argument));
}

[[noreturn]] void RaiseFailure(const platform::HttpClient::Result& result) {
    const System::String text = FromUtf8(result.errorText);
    switch (result.failure) {
        case Failure::kSession:
            // The message raised ("Network error") has no place for the
            // reason; the warning names it.
            if (!result.errorText.empty())
                LogWarning(u"Internet connection could not be created: %s", text);
            ReadResponseInfo(u"Internet connection could not be created", result.exchangeText);
        case Failure::kUrlSyntax:
            COREKIT_RAISE(System::NetException(kErrorParsingUrl, text));
        case Failure::kUrlComponents:
            COREKIT_RAISE(System::NetException(kInvalidComponents));
        case Failure::kConnection:
            COREKIT_RAISE(System::NetException(kConnectionFailed, text));
        case Failure::kRequest:
            COREKIT_RAISE(System::NetException(kRequestFailed, text));
        case Failure::kSend:
            COREKIT_RAISE(System::NetException(kSendFailed, text));
        case Failure::kRead:
        case Failure::kNone:
            break;
    }
    ReadResponseInfo(u"Server communication error occured", result.exchangeText);
}

}  // namespace

System::String HttpRequest::Post(const System::String& url, const System::String& proxy,
                                 const System::ByteArray& body) {
    std::span<const std::uint8_t> bytes;
    if (body.Size() != 0)
        bytes = std::span<const std::uint8_t>(body.Data(), body.Size());
    const platform::HttpClient::Result result = platform::HttpClient::Post(
        platform::ToUtf8(url.View()), platform::ToUtf8(proxy.View()), bytes);
    if (result.failure != Failure::kNone)
        RaiseFailure(result);
    if (result.body.empty())
        COREKIT_RAISE(System::NetException(kZeroLengthResponse));
    // The narrow conversion ends at the first zero byte.
    return System::String(System::Encoder::NarrowToUtf16(result.body.c_str()));
}

System::String GetFormValue(const System::String& text, const System::String& name) {
    const std::u16string_view form = text.View();
    const std::u16string key = std::u16string(name.View()) + u'=';
    for (std::size_t at = form.find(key); at != std::u16string_view::npos;
         at = form.find(key, at + 1)) {
        if (at == 0 || form[at - 1] == u'&') {
            const std::size_t start = at + key.size();
            const std::size_t end = form.find(u'&', start);
            return System::String(std::u16string(end == std::u16string_view::npos
                                                     ? form.substr(start)
                                                     : form.substr(start, end - start)));
        }
    }
    COREKIT_RAISE(System::UnreacheableCodeException());
}
