// HttpRequest: one blocking HTTP POST of a byte body, returning the server's
// response body as text; GetFormValue reads one value out of a form-encoded
// answer such as "status=ok&id=42".
//
//   const System::String answer =
//       HttpRequest::Post(u"http://example.org/submit?v=2", u"", body);
//   const System::String id = GetFormValue(answer, u"id");
//
// Each call makes its own connection and closes it again; nothing (cookies,
// cache, connections) is kept between calls, and calls on several threads
// run independently. The response status is not examined: an error page is
// returned like any other body. Every failure is raised as a
// System::NetException (messages 1025 to 1032) from source "HttpRequest";
// docs/http.md lists which failure gives which message, the request that is
// sent, the time-outs and the proxy rule.
#pragma once

#include "modules/system/ByteArray.h"
#include "modules/system/Export.h"
#include "modules/system/String.h"

class COREKIT_API HttpRequest {
public:
    // `proxy` empty: the environment's proxy settings (http_proxy, ...);
    // otherwise "host:port" (or "http://host:port") of a proxy that every
    // request uses except those to local names (no dot, or loopback). The
    // response bytes become one code unit each and end at the first zero
    // byte; an empty response body raises message 1030.
    static System::String Post(const System::String& url, const System::String& proxy,
                               const System::ByteArray& body);
};

// The value of `name` in a text of the form name=value&name=value: the name
// must stand at the start of the text or right after an "&", and the value
// runs from after its "=" to the next "&" or the end of the text. Escapes are
// not decoded. A missing name raises System::UnreacheableCodeException.
COREKIT_API System::String GetFormValue(const System::String& text, const System::String& name);
