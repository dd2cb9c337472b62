/*
 * Completes outgoing requests with the token and headers. setToken works on the request before it
 * is built, so it has to run before makeRequest. A header already on the request wins over the
 * defaults, and those win over the standard values.
 */
#include "client/request_setup.h"

#include <algorithm>

#include "base/format.h"
#include "base/system.h"
#include "sdk/common/rest/client.h"

namespace client {
namespace {

void SetIfAbsent(base::http::Request& request, const std::string& name, const std::vector<std::string>& values) {
  // Looked up once before the loop, so both Accept-Language values are added; a check per value
  // would drop the second.
  if (base::http::FindHeader(request.headers, name)) return;
  for (const auto& v : values) request.headers.push_back({name, v});
}

}  // namespace

std::string UserAgent() { return base::Sprintf("%s %s / %s ", kPluginName, kPluginVersion, base::SystemName()); }

std::vector<std::string> AcceptLanguages(const std::string& locale) {
  std::string full = locale;
  std::replace(full.begin(), full.end(), '_', '-');
  // The length check keeps a one-character locale from giving a cut-off language: "e" yields "e"
  // and "".
  return {full, full.size() < 2 ? std::string() : full.substr(0, 2)};
}

base::ErrorPtr LoginExpiredError(const std::string& cli_name) {
  return base::MakeError(base::Sprintf("\nYour login state has expired. Use '%s' to relogin and try again.\n", cli_name));
}

base::ErrorPtr setToken(const std::string& token, const std::string& cli_name, sdk::rest::Request& request) {
  if (token.empty()) return LoginExpiredError(cli_name);
  request.Set("Authorization", token);
  return nullptr;
}

base::Result<base::http::Request> makeRequest(const sdk::rest::Request& request,
                                              const sdk::rest::HeaderMap& default_header, const std::string& locale) {
  auto built = request.Build();
  if (!built.ok()) return built.error();
  // Must come before the standard headers, or a default Accept would find "application/json"
  // already in place.
  sdk::rest::applyDefaultHeader(*built, default_header);
  SetIfAbsent(*built, "Accept", {"application/json"});
  SetIfAbsent(*built, "User-Agent", {UserAgent()});
  SetIfAbsent(*built, "Content-Type", {"application/json"});
  SetIfAbsent(*built, "Accept-Language", AcceptLanguages(locale));
  return built;
}

}  // namespace client
