// Trace entries for HTTP traffic: a request or response rendered as an
// HTTP/1.1 message (CR LF line ends), masked with Sanitize, under a heading
// with its time. The HTTP transport describes what it sends and receives
// with the plain records below and calls TraceRequest and TraceResponse.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "sdk/trace/printer.h"

namespace sdk::trace {

using Clock = std::chrono::system_clock;
// Header fields as set, in any order; a name may repeat.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RequestDump {
  std::string Method;  // "GET" when empty
  std::string URL;     // absolute: scheme://host[:port]/path?query
  HeaderList Header;   // the fields the caller set
  std::string Body;
  base::ErrorPtr BodyError;  // set when the body could not be read
};

struct ResponseDump {
  int StatusCode = 0;
  std::string Reason;  // reason phrase; the standard one for the code when empty
  HeaderList Header;
  std::string Body;
  base::ErrorPtr BodyError;  // set when the body could not be read
};

// The request line (method, path with query, HTTP/1.1), a Host line, the
// header fields ordered by name, an empty line, and the body when asked for.
base::Result<std::string> DumpRequest(const RequestDump& req, bool body);
// The status line, the header fields ordered by name, an empty line, the body.
base::Result<std::string> DumpResponse(const ResponseDump& resp);

// Whether a request's body stays out of the trace (multipart form data).
bool HidesBody(const RequestDump& req);

// Writes the request entry: an empty line, "REQUEST:" and [start], the
// masked request; "[MULTIPART/FORM-DATA CONTENT HIDDEN]" after a multipart
// request's headers.
void TraceRequest(Printer& printer, const RequestDump& req, Clock::time_point start);
// Writes the response entry: an empty line, "RESPONSE:" and [arrival],
// "Elapsed:" and the milliseconds since start, the masked response.
void TraceResponse(Printer& printer, const ResponseDump& resp, Clock::time_point start,
                   Clock::time_point arrival);
// As above, arriving now.
void TraceResponse(Printer& printer, const ResponseDump& resp, Clock::time_point start);

// RFC 3339 with seconds and the local zone offset ("Z" for UTC).
std::string FormatRFC3339(Clock::time_point t);
// Milliseconds from start to end.
double ElapsedMilliseconds(Clock::time_point start, Clock::time_point end);

}  // namespace sdk::trace
