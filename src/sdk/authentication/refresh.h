// Renewing the stored access token at the token service and saving the new
// tokens back into the host's configuration: what the plug-in context's
// RefreshIAMToken and RefreshUAAToken do.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/http/transport.h"
#include "sdk/configuration/core_config/interfaces.h"

namespace sdk::authentication {

// The tokens as another process may have saved them meanwhile.
struct StoredTokens {
  std::string IAMToken;
  std::string IAMRefreshToken;
};

struct IAMRefreshOptions {
  // The token client's transport; null: a fresh default one (proxy from the
  // environment, certificates always verified, no overall time limit, not
  // traced).
  std::shared_ptr<base::http::RoundTripper> http;
  // Reads the host file afresh, without writing it; null: the file at
  // ConfigFilePath(). nullopt when it cannot be read.
  std::function<std::optional<StoredTokens>()> reread;
  // Pauses before each re-read when the renewal is refused (see RefreshIAMToken).
  std::vector<std::chrono::milliseconds> reread_waits{std::chrono::milliseconds(0), std::chrono::milliseconds(100),
                                                       std::chrono::milliseconds(200)};
};

// Endpoint from IAM_ENDPOINT, else the host's IAMEndpoint ("IAM endpoint is
// not set" when neither is); exchanges the stored refresh token; on success
// saves "<type> <access token>" with SetIAMToken, then the new refresh
// token with SetIAMRefreshToken, and returns the former.
//
// When the token service refuses the refresh token as invalid, another
// plug-in process may have spent it a moment earlier (refresh tokens work
// once): if the host file on disk now holds a different refresh token, that
// process has saved fresh tokens, and its access token is returned instead
// of the refusal. Nothing is saved in that case.
base::Result<std::string> RefreshIAMToken(core_config::ReadWriter& config, const IAMRefreshOptions& options = {});

// The same for the Cloud Foundry side at its UAA token service
// ("CloudFoundry API endpoint is not set" when it has no API endpoint).
base::Result<std::string> RefreshUAAToken(core_config::CFConfig& config,
                                          std::shared_ptr<base::http::RoundTripper> http = nullptr);

// The tokens in the host file at ConfigFilePath(), read without writing.
std::optional<StoredTokens> ReadStoredTokens();

}  // namespace sdk::authentication
