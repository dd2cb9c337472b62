/*
 * Turns an operation's path into the URL to request and decides whether its scheme is allowed.
 * FullURL keeps an absolute http or https URL, or else joins the base URL and the cleaned path;
 * ReplacePathParam puts escaped values in place of placeholders. SchemeOf is the shared test for a
 * scheme. CheckScheme compares in lower case only, so it relies on FullURL having lowered the
 * scheme first.
 */
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/url.h"
#include "client/api_client.h"

namespace client {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// http:// or https://, in any letter case.
bool HasHTTPScheme(std::string_view s) {
  const auto scheme = SchemeOf(s);
  // The "://" is required too, so "http:/x" counts as a path and not as an absolute URL.
  return (base::AsciiEqualFold(scheme, "http") || base::AsciiEqualFold(scheme, "https")) &&
         s.substr(scheme.size(), 3) == "://";
}

// The URL with its scheme in lower case ("HTTP://h" -> "http://h").
std::string LowerScheme(std::string_view url) {
  const auto scheme = SchemeOf(url);
  return base::AsciiLower(scheme) + std::string(url.substr(scheme.size()));
}

}  // namespace

// The result is a view into url and must not outlive that text; empty means no scheme was found.
std::string_view SchemeOf(std::string_view url) {
  if (url.empty() || !IsAsciiLetter(url[0])) return {};
  size_t colon = 1;
  while (colon < url.size() &&
         (IsAsciiLetter(url[colon]) || IsAsciiDigit(url[colon]) || url[colon] == '+' || url[colon] == '-' ||
          url[colon] == '.')) {
    ++colon;
  }
  if (colon == url.size() || url[colon] != ':') return {};
  // "localhost:8080/v1" is a host and a port, not the scheme "localhost".
  size_t digits = colon + 1;
  while (digits < url.size() && IsAsciiDigit(url[digits])) ++digits;
  // For "localhost:8080/v1" the colon is at 9 and the digits end at the slash at 14, so there is
  // no scheme; "foo:80a" still yields "foo".
  if (digits > colon + 1 && (digits == url.size() || std::string_view("/?#").find(url[digits]) != std::string_view::npos)) {
    return {};
  }
  return url.substr(0, colon);
}

base::ErrorPtr CheckScheme(std::string_view url) {
  const auto scheme = SchemeOf(url);
  if (scheme == "http" || scheme == "https") return nullptr;
  return base::MakeError("Unsupported scheme \"" + std::string(scheme) +
                         "\" in the service URL: only http and https are allowed.");
}

// The result starts with one slash and has none at the end, except for the root: "v1//a/./../b/"
// becomes "/v1/b", and ".." at the root is dropped.
std::string cleanPath(const std::string& path) {
  const std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
  std::vector<std::string> segments;
  size_t start = 1;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    if (slash == std::string::npos) slash = p.size();
    const std::string seg = p.substr(start, slash - start);
    if (seg.empty() || seg == ".") {
      // repeated slash or current directory
    } else if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else {
      segments.push_back(seg);
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& seg : segments) out += "/" + seg;
  return out.empty() ? "/" : out;
}

std::string ReplacePathParam(const std::string& url, const std::string& placeholder, const std::string& value) {
  // An empty placeholder would match at every position without moving pos, so the loop would never
  // end.
  if (placeholder.empty()) return url;
  const std::string escaped = base::url::PathEscape(value);
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t hit = url.find(placeholder, pos);
    if (hit == std::string::npos) break;
    out.append(url, pos, hit - pos);
    out += escaped;
    // The search goes on in the original url, so placeholder text inside an inserted value is not
    // replaced again.
    pos = hit + placeholder.size();
  }
  out.append(url, pos, std::string::npos);
  return out;
}

std::string APIClient::FullURL(const std::string& path) const {
  if (HasHTTPScheme(path)) return LowerScheme(path);
  if (!base_url_) return path;
  const std::string url = base_url_() + cleanPath(path);
  // Another scheme is kept as given for CheckScheme to refuse; only a URL
  // without any gets https.
  return SchemeOf(url).empty() ? "https://" + url : LowerScheme(url);
}

}  // namespace client
