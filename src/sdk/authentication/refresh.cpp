#include "sdk/authentication/refresh.h"

#include <thread>

#include "base/format.h"
#include "base/signals_held.h"
#include "sdk/authentication/errors.h"
#include "sdk/authentication/iam/client.h"
#include "sdk/authentication/uaa/client.h"
#include "sdk/ceruvex/env.h"
#include "sdk/configuration/config_helpers/config_helpers.h"
#include "sdk/configuration/core_config/zorv_config_data.h"
#include "sdk/configuration/file_io.h"

namespace sdk::authentication {
namespace {

std::string TokenText(const std::string& type, const std::string& access) {
  return base::Sprintf("%s %s", type, access);
}

// Another process renewed with the same refresh token first: its tokens are
// in the file (the second of its two saves, the refresh token, is the sign
// that both are there). A few short waits cover the moment between its
// answer and its saves.
std::optional<std::string> RenewedElsewhere(const std::string& used_refresh_token, const IAMRefreshOptions& options) {
  const auto& reread = options.reread ? options.reread : std::function<std::optional<StoredTokens>()>(ReadStoredTokens);
  for (const auto wait : options.reread_waits) {
    if (wait.count() > 0) std::this_thread::sleep_for(wait);
    const auto stored = reread();
    if (!stored) return std::nullopt;
    if (stored->IAMRefreshToken != used_refresh_token && !stored->IAMToken.empty()) return stored->IAMToken;
  }
  return std::nullopt;
}

}  // namespace

std::optional<StoredTokens> ReadStoredTokens() {
  auto bytes = configuration::ReadFile(config_helpers::ConfigFilePath());
  if (!bytes.ok()) return std::nullopt;
  core_config::ZORVConfigData data;
  if (data.Unmarshal(*bytes) != nullptr) return std::nullopt;
  return StoredTokens{data.IAMToken, data.IAMRefreshToken};
}

base::Result<std::string> RefreshIAMToken(core_config::ReadWriter& config, const IAMRefreshOptions& options) {
  std::string endpoint = ceruvex::Getenv("IAM_ENDPOINT");
  if (endpoint.empty()) endpoint = config.IAMEndpoint();
  if (endpoint.empty()) return base::MakeError("IAM endpoint is not set");

  auto client = iam::NewClient(iam::DefaultConfig(endpoint), rest::Client(options.http));
  const std::string used_refresh_token = config.IAMRefreshToken();
  auto token = client->GetToken(iam::RefreshTokenRequest(used_refresh_token));
  if (!token.ok()) {
    if (base::Is<InvalidTokenError>(token.error())) {
      if (auto stored = RenewedElsewhere(used_refresh_token, options)) return *stored;
    }
    return token.error();
  }
  const std::string text = TokenText(token->TokenType, token->AccessToken);
  {
    // The service has taken the old refresh token back: stopped between the
    // two saves, the file would keep the new access token with a refresh
    // token that no longer works.
    const base::SignalsHeld held;
    config.SetIAMToken(text);
    config.SetIAMRefreshToken(token->RefreshToken);
  }
  return text;
}

base::Result<std::string> RefreshUAAToken(core_config::CFConfig& config,
                                          std::shared_ptr<base::http::RoundTripper> http) {
  if (!config.HasAPIEndpoint()) return base::MakeError("CloudFoundry API endpoint is not set");
  uaa::Config uaa_config;
  uaa_config.UAAEndpoint = config.AuthenticationEndpoint();
  auto client = uaa::NewClient(std::move(uaa_config), rest::Client(std::move(http)));
  auto token = client->GetToken(uaa::RefreshTokenRequest(config.UAARefreshToken()));
  if (!token.ok()) return token.error();
  const std::string text = TokenText(token->TokenType, token->AccessToken);
  {
    const base::SignalsHeld held;  // both halves saved, as above
    config.SetUAAToken(text);
    config.SetUAARefreshToken(token->RefreshToken);
  }
  return text;
}

}  // namespace sdk::authentication
