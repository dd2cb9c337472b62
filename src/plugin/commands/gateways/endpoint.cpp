/*
 * Works out the base URL and API version, with environment values taking precedence over built-in
 * defaults.
 */
#include "plugin/commands/gateways/endpoint.h"

#include "sdk/ceruvex/env.h"

namespace plugin::commands::gateways {

std::string ServiceBaseURL() {
  std::string endpoint = sdk::ceruvex::Getenv("SKYLOOM_OX_API_ENDPOINT");
  if (endpoint.empty()) endpoint = kDefaultEndpoint;
  // Appended to an override too, so "host" becomes "host/v1"; the variable must not include the
  // version path.
  return endpoint + "/v1";
}

std::string ServiceVersion() {
  std::string version = sdk::ceruvex::Getenv("SKYLOOM_OX_VERSION");
  return version.empty() ? std::string(kDefaultVersion) : version;
}

}  // namespace plugin::commands::gateways
