// How the plug-in context renews tokens: one function per token service,
// given the store it reads the refresh token from and writes the new tokens
// to. The defaults are what InitPluginContext installs.
#pragma once

#include <functional>
#include <string>

#include "base/error.h"
#include "sdk/configuration/core_config/interfaces.h"

namespace sdk::plugin {

// Renews the IAM token: exchanges config.IAMRefreshToken() at the token
// service, stores the answer with SetIAMToken and SetIAMRefreshToken and
// returns the new "<type> <access token>" text.
using IAMTokenRefresher = std::function<base::Result<std::string>(core_config::ReadWriter& config)>;

// The same for the Cloud Foundry side (UAA token service).
using UAATokenRefresher = std::function<base::Result<std::string>(core_config::CFConfig& config)>;

IAMTokenRefresher DefaultIAMTokenRefresher();
UAATokenRefresher DefaultUAATokenRefresher();

}  // namespace sdk::plugin
