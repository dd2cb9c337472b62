/*
 * Header look-up and method rules for the records in message.h; header names are compared without
 * regard to letter case, methods exactly.
 */
#include "base/http/message.h"

#include "base/ascii.h"

namespace base::http {

bool SameHeaderName(std::string_view a, std::string_view b) { return AsciiEqualFold(a, b); }

// "get" in lower case is not a read.
bool IsRead(std::string_view method) { return method == "GET" || method == "HEAD"; }

bool SendsBody(const Request& r) {
  return !r.body.empty() || r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
}

std::optional<std::string> FindHeader(const Headers& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (SameHeaderName(h.name, name)) return h.value;
  }
  return std::nullopt;
}

}  // namespace base::http
