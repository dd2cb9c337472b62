// The proxy for one request, from the standard environment variables, read
// the way libcurl reads them (both transports take the choice made here,
// for every request):
//
//   http URLs    http_proxy (lower case only: HTTP_PROXY may be set by a CGI
//                server from a client's "Proxy:" header)
//   https URLs   https_proxy, else HTTPS_PROXY
//   fallback     all_proxy, else ALL_PROXY
//   exceptions   no_proxy, else NO_PROXY
//
// A variable set to the empty text counts as unset. A proxy value without a
// scheme is an http proxy; without a port, port 1080. The no_proxy list is
// split at commas, blanks and tabs; "*" as the whole list means every host.
// For a host name an entry matches the name itself or any name below it
// (".example.com" and "example.com" both cover example.com and
// www.example.com), ignoring letter case and one trailing dot on either side.
// For an IPv4 address an entry is an address or a CIDR block ("10.0.0.0/8";
// a prefix length of zero compares the whole address); an IPv6 address is
// matched by its text as written in the URL, without the brackets. An entry
// with a port never matches.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace base::http {

// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process's own environment (in UTF-8 on every system, environment.h).
std::optional<std::string> ProcessEnv(const char* name);

struct ProxyChoice {
  std::string variable;  // the variable it came from ("https_proxy")
  std::string value;     // its value as given
  std::string scheme;    // lower case; "http" when the value names none
  std::string host;      // without brackets around an IPv6 address
  int port = 1080;
  std::string user;      // percent-decoded; empty when the value names none
  std::string password;  // percent-decoded
};

// The proxy for a request to `url` (an absolute http or https URL), or
// nullopt for a direct connection. A proxy value that cannot be read as
// [scheme://][user[:password]@]host[:port][/...] is still returned, with the
// parts that could be read (an empty host or a port of 0 tells the caller it
// is unusable).
std::optional<ProxyChoice> ChooseProxy(std::string_view url, const EnvLookup& env);

// True when the no_proxy list covers `host` (a name, an IPv4 address, or an
// IPv6 address with or without its brackets).
bool NoProxyCovers(std::string_view no_proxy, std::string_view host);

}  // namespace base::http
