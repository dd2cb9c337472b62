/*
 * Tests the method, then the URL, then each header in order, and returns an error for the first
 * rule broken. The body is not looked at.
 */
#include "base/http/request_check.h"

#include <string_view>

#include "base/http/errors.h"

namespace base::http {
namespace {

bool IsTokenChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

// Field values may hold visible characters, blanks, tabs and obs-text.
bool IsFieldValue(std::string_view s) {
  // Read as unsigned char so that obs-text bytes from 0x80 up stay above the 0x20 bound; as
  // negative signed values they would be refused.
  for (unsigned char c : s) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

bool HasPrefixIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameHeaderName(s.substr(0, prefix.size()), prefix);
}

}  // namespace

ErrorPtr CheckRequest(const Request& r) {
  const auto fail = [&](std::string why) { return Make<TransportError>(r.method, r.url, std::move(why)); };
  if (!IsToken(r.method)) return fail("invalid method \"" + r.method + "\"");
  for (unsigned char c : r.url) {
    // Unlike in header values, a blank is refused too: it would end the target in the request
    // line.
    if (c <= 0x20 || c == 0x7f) return fail("invalid character in URL");
  }
  if (!HasPrefixIgnoringCase(r.url, "http://") && !HasPrefixIgnoringCase(r.url, "https://")) {
    const auto colon = r.url.find(':');
    const std::string scheme = colon == std::string::npos ? std::string() : r.url.substr(0, colon);
    return fail("unsupported protocol scheme \"" + scheme + "\"");
  }
  for (const auto& h : r.headers) {
    if (!IsToken(h.name)) return fail("invalid header field name \"" + h.name + "\"");
    if (!IsFieldValue(h.value)) return fail("invalid header field value for \"" + h.name + "\"");
  }
  return nullptr;
}

}  // namespace base::http
