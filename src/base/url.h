// URL handling: splitting an absolute URL into its parts, query decoding and
// the standard form encoding, and escaping of one path segment.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace base::url {

struct URL {
  std::string scheme;    // "https"
  std::string host;      // host[:port]
  std::string path;      // decoded path as written ("/v1/x")
  std::string raw_query; // without "?"
  std::string fragment;

  // scheme://host + path + ("?" raw_query when non-empty)
  std::string String() const;
  // path + ("?" raw_query) for a request line
  std::string RequestURI() const;
  // host without the port
  std::string Hostname() const;
};

// Parses an absolute or relative URL. Fails on control characters, a bad
// percent escape in the path or a malformed scheme.
Result<URL> Parse(std::string_view raw);

// What a request to an absolute http or https URL needs of it, as written
// (nothing decoded): the host without brackets, the port (the scheme's when
// none is given) and the path and query for the request line ("/" when the
// path is empty; the fragment left out).
struct RequestTarget {
  std::string scheme;
  std::string host;
  int port = 0;
  std::string path_and_query;
};

// Fails where Parse does, and on an empty host, an unclosed "[" or a port
// outside 1..65535.
Result<RequestTarget> SplitRequestURL(std::string_view raw);

// Ordered multimap of query parameters: key -> values in order.
using Values = std::map<std::string, std::vector<std::string>>;

// Splits a query at "&" and ";" and decodes names and values ("+" is a
// blank); pairs that do not decode are skipped.
Values ParseQuery(std::string_view query);

// Form encoding: keys sorted, each value escaped, pairs joined by "&".
std::string Encode(const Values& values);

std::string QueryEscape(std::string_view s);
Result<std::string> QueryUnescape(std::string_view s);
// Escapes s so that it stays one path segment ("/", "?", "#", "%" escaped).
std::string PathEscape(std::string_view s);

}  // namespace base::url
