/*
 * Picks the proxy for a URL from environment variables, or none. ChooseProxy takes the scheme and
 * host out of the URL, stops if the no_proxy list covers the host, then tries the variables in
 * order and gives the first non-empty value to ReadProxy. SplitAuthority serves both the URL and
 * the proxy value. The variables come through the caller's EnvLookup and nothing is cached, so
 * each call sees the values of that moment.
 */
#include "base/http/proxy_environment.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "base/ascii.h"

namespace base::http {
namespace {

std::optional<std::string> NonEmpty(const EnvLookup& env, const char* name) {
  auto value = env(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; a malformed escape is kept as written.
std::string PercentDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An escape needs two characters after the "%", so a "%4" at the end stays as it is. "%41"
    // becomes 4 * 16 + 1 = 65, the letter A; for "%zz" only the "%" is copied here and the scan
    // goes on with the next character.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]);
      const int lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Views into the text given to SplitAuthority, valid only as long as that text.
struct Authority {
  std::string_view userinfo;  // before "@", empty if none
  std::string_view host;      // brackets removed
  std::string_view port;      // digits after ":", empty if none
};

// Splits "[userinfo@]host[:port]" (an IPv6 host in brackets).
Authority SplitAuthority(std::string_view a) {
  Authority out;
  // Split at the last "@", so one left unescaped in a password stays there: "u:p@ss@host" gives
  // the userinfo "u:p@ss" and the host "host".
  if (const auto at = a.rfind('@'); at != std::string_view::npos) {
    out.userinfo = a.substr(0, at);
    a.remove_prefix(at + 1);
  }
  if (!a.empty() && a.front() == '[') {
    const auto close = a.find(']');
    if (close == std::string_view::npos) {
      out.host = a.substr(1);
      return out;
    }
    // For "[::1]:8080" the bracket closes at index 4, so the host is the three characters "::1"
    // and ":8080" is left for the port.
    out.host = a.substr(1, close - 1);
    a.remove_prefix(close + 1);
    if (!a.empty() && a.front() == ':') out.port = a.substr(1);
    return out;
  }
  if (const auto colon = a.rfind(':'); colon != std::string_view::npos) {
    out.host = a.substr(0, colon);
    out.port = a.substr(colon + 1);
  } else {
    out.host = a;
  }
  return out;
}

// The scheme (lower case) and the authority of an absolute URL.
std::pair<std::string, std::string_view> SchemeAndAuthority(std::string_view url) {
  const auto sep = url.find("://");
  if (sep == std::string_view::npos) return {"", url.substr(0, url.find_first_of("/?#"))};
  std::string_view rest = url.substr(sep + 3);
  return {Lower(url.substr(0, sep)), rest.substr(0, rest.find_first_of("/?#"))};
}

ProxyChoice ReadProxy(std::string variable, std::string value) {
  ProxyChoice p;
  p.variable = std::move(variable);
  p.value = std::move(value);
  // The views below point into p.value, not the moved-from parameter, so p.value must stay
  // unchanged until the parts are copied out.
  std::string_view v = p.value;
  std::string_view authority;
  if (const auto sep = v.find("://"); sep != std::string_view::npos) {
    p.scheme = Lower(v.substr(0, sep));
    v.remove_prefix(sep + 3);
  } else {
    p.scheme = "http";
  }
  authority = v.substr(0, v.find_first_of("/?#"));
  const Authority a = SplitAuthority(authority);
  p.host = std::string(a.host);
  if (!a.port.empty()) {
    int port = 0;
    const auto r = std::from_chars(a.port.data(), a.port.data() + a.port.size(), port);
    // The whole text must be a number from 1 to 65535: "8080x" and "70000" both give 0, which
    // marks the proxy as unusable. An empty port never gets here and keeps the default.
    p.port = (r.ec == std::errc() && r.ptr == a.port.data() + a.port.size() && port > 0 && port <= 65535) ? port : 0;
  }
  if (!a.userinfo.empty()) {
    // Split before decoding, so an escaped colon does not separate: "a%3Ab:c" gives the user "a:b"
    // and the password "c".
    const auto colon = a.userinfo.find(':');
    p.user = PercentDecode(a.userinfo.substr(0, colon));
    if (colon != std::string_view::npos) p.password = PercentDecode(a.userinfo.substr(colon + 1));
  }
  return p;
}

std::optional<std::uint32_t> ParseIPv4(std::string_view s) {
  std::uint32_t out = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (s.empty() || s.front() != '.') return std::nullopt;
      s.remove_prefix(1);
    }
    unsigned value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec != std::errc() || r.ptr == s.data() || value > 255) return std::nullopt;
    s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
    out = (out << 8) | value;
  }
  if (!s.empty()) return std::nullopt;
  return out;
}

bool IPv4EntryCovers(std::string_view entry, std::uint32_t address) {
  int bits = 32;
  if (const auto slash = entry.find('/'); slash != std::string_view::npos) {
    const std::string_view b = entry.substr(slash + 1);
    const auto r = std::from_chars(b.data(), b.data() + b.size(), bits);
    if (r.ec != std::errc() || r.ptr != b.data() + b.size() || bits < 0 || bits > 32) return false;
    entry = entry.substr(0, slash);
  }
  const auto network = ParseIPv4(entry);
  if (!network) return false;
  // libcurl reads a zero prefix as the whole address.
  if (bits == 0) bits = 32;
  const std::uint32_t mask = bits == 32 ? 0xffffffffu : ~(0xffffffffu >> bits);
  return (*network & mask) == (address & mask);
}

bool NameEntryCovers(std::string_view entry, std::string_view host) {
  if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
  if (!entry.empty() && entry.back() == '.') entry.remove_suffix(1);
  if (entry.empty()) return false;
  if (entry.size() == host.size()) return AsciiEqualFold(entry, host);
  return entry.size() < host.size() && host[host.size() - entry.size() - 1] == '.' &&
         AsciiEqualFold(host.substr(host.size() - entry.size()), entry);
}

}  // namespace

std::optional<std::string> ProcessEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Copied at once, as a later change to the environment may overwrite the buffer getenv points
  // to.
  return std::string(value);
}

bool NoProxyCovers(std::string_view no_proxy, std::string_view host) {
  if (no_proxy == "*") return true;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // A colon can only mean IPv6 here, since the host comes without its port. The kind of host then
  // decides how every entry is compared.
  const bool ipv6 = host.find(':') != std::string_view::npos;
  const auto ipv4 = ipv6 ? std::nullopt : ParseIPv4(host);
  if (!ipv6 && !ipv4 && !host.empty() && host.back() == '.') host.remove_suffix(1);
  constexpr std::string_view kSeparators = ", \t";
  std::size_t at = 0;
  while (at < no_proxy.size()) {
    // Without a further separator find_first_of gives npos; min turns that into the end of the
    // list, so the last entry is read and the loop ends. Neighbouring separators, as in "a, b",
    // yield empty entries, skipped below.
    const auto end = std::min(no_proxy.find_first_of(kSeparators, at), no_proxy.size());
    const std::string_view entry = no_proxy.substr(at, end - at);
    at = end + 1;
    if (entry.empty()) continue;
    if (ipv4) {
      if (IPv4EntryCovers(entry, *ipv4)) return true;
    } else if (ipv6) {
      if (AsciiEqualFold(entry, host)) return true;
    } else if (NameEntryCovers(entry, host)) {
      return true;
    }
  }
  return false;
}

std::optional<ProxyChoice> ChooseProxy(std::string_view url, const EnvLookup& env) {
  const auto [scheme, authority] = SchemeAndAuthority(url);
  const std::string host(SplitAuthority(authority).host);
  auto no_proxy = NonEmpty(env, "no_proxy");
  if (!no_proxy) no_proxy = NonEmpty(env, "NO_PROXY");
  // Asked before any proxy variable, so an exception also holds against all_proxy.
  if (no_proxy && NoProxyCovers(*no_proxy, host)) return std::nullopt;
  // http_proxy only in lower case; every other scheme's variable in either.
  const std::string lower = scheme + "_proxy";
  if (auto v = NonEmpty(env, lower.c_str())) return ReadProxy(lower, *v);
  if (scheme != "http") {
    std::string upper = lower;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (auto v = NonEmpty(env, upper.c_str())) return ReadProxy(upper, *v);
  }
  if (auto v = NonEmpty(env, "all_proxy")) return ReadProxy("all_proxy", *v);
  if (auto v = NonEmpty(env, "ALL_PROXY")) return ReadProxy("ALL_PROXY", *v);
  return std::nullopt;
}

}  // namespace base::http
