// Plain HTTP request and response records, as the transport sends and
// receives them. Bodies are held in memory; header lists keep the order and
// the letter case in which they were given or received.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::http {

struct Header {
  std::string name;
  std::string value;

  bool operator==(const Header&) const = default;
};

// Header fields in order. A name may occur more than once.
using Headers = std::vector<Header>;

// The value of the first field called `name` (letter case ignored), if any.
std::optional<std::string> FindHeader(const Headers& headers, std::string_view name);

// True when two header names are the same field (letter case ignored).
bool SameHeaderName(std::string_view a, std::string_view b);

struct Request {
  std::string method = "GET";
  std::string url;  // absolute http:// or https:// URL, already escaped
  Headers headers;  // sent as given, in this order
  std::string body; // sent as is; empty = no body (POST, PUT and PATCH still send Content-Length: 0)
};

// A read: GET or HEAD, which change nothing at the server and so may be sent
// again. Every other method is a write, which the transport sends on a
// connection of its own, never silently a second time (transport.h).
bool IsRead(std::string_view method);

// Whether the request goes out with a body and its Content-Length: when it
// has a body, and always for POST, PUT and PATCH (Content-Length: 0).
bool SendsBody(const Request& request);

struct Response {
  int status_code = 0;
  std::string reason;  // reason phrase of the status line, may be empty
  Headers headers;     // as received, in order (interim 1xx responses dropped;
                       // trailer fields of a chunked body come last)
  std::string body;    // raw bytes, never decompressed
  std::string url;     // the URL that answered (redirects are never followed)
};

}  // namespace base::http
