// Where the service commands send their requests and which API version
// they ask for; read from the environment at every command run.
#pragma once

#include <string>

namespace plugin::commands::gateways {

// The service's public endpoint host, used when SKYLOOM_OX_API_ENDPOINT is
// not set or empty.
inline constexpr char kDefaultEndpoint[] = "ostrel-gateway.cloud.quorvel.com";
// The API version date used when SKYLOOM_OX_VERSION is not set or empty.
inline constexpr char kDefaultVersion[] = "2020-03-31";

// SKYLOOM_OX_API_ENDPOINT (else the public host) followed by "/v1".
std::string ServiceBaseURL();
// SKYLOOM_OX_VERSION, else the default version.
std::string ServiceVersion();

}  // namespace plugin::commands::gateways
