// The emulator's own view of an HTTP exchange, independent of the server
// library: handlers take an HttpRequest and return an HttpResponse.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codec.h"

namespace emulator {

struct HttpRequest {
  std::string method;
  std::string path;   // as received, still percent-encoded
  std::string query;  // as received, the text after '?'
  Pairs headers;      // in the order the server library hands them over
  std::string body;

  // The first value of a header, names compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
      if (EqualsIgnoreCase(k, name)) return v;
    }
    return std::nullopt;
  }
};

struct HttpResponse {
  int status = 200;
  std::string content_type;  // empty: no Content-Type header
  std::string body;
  Pairs headers;
};

inline constexpr std::string_view kJsonType = "application/json";

}  // namespace emulator
