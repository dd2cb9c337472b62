// Checks a request before anything is sent: the method and header names must
// be HTTP tokens, header values and the URL must not hold line breaks or
// other control characters (which would let a value start a new header or a
// new request), and the URL must be an absolute http or https URL.
#pragma once

#include "base/error.h"
#include "base/http/message.h"

namespace base::http {

// Null when the request can be sent; otherwise a TransportError saying why.
[[nodiscard]] ErrorPtr CheckRequest(const Request& request);

}  // namespace base::http
