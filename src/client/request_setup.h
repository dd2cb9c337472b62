// Turning a rest::Request into what goes on the wire for the service: the
// bearer token, the default headers and the standard headers (each only when
// the request has no value for it yet).
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "base/http/message.h"
#include "sdk/common/rest/request.h"

namespace client {

inline constexpr const char* kPluginName = "ox-cli";
inline constexpr const char* kPluginVersion = "0.3.0";

// "ox-cli 0.3.0 / linux " (the blank at the end belongs to it).
std::string UserAgent();

// The two Accept-Language values for a locale: the locale with "_" turned
// into "-", and its first two characters (empty when shorter):
// zh_Hans -> zh-Hans, zh; "" -> "", "".
std::vector<std::string> AcceptLanguages(const std::string& locale);

// "\nYour login state has expired. Use '<cli name>' to relogin and try again.\n"
base::ErrorPtr LoginExpiredError(const std::string& cli_name);

// Sets Authorization to token as it is; an empty token is the login-expired
// error and leaves the request alone.
base::ErrorPtr setToken(const std::string& token, const std::string& cli_name, sdk::rest::Request& request);

// Builds the request, then adds the default headers and the standard ones
// (Accept, User-Agent, Content-Type, Accept-Language) where absent.
base::Result<base::http::Request> makeRequest(const sdk::rest::Request& request,
                                              const sdk::rest::HeaderMap& default_header, const std::string& locale);

}  // namespace client
