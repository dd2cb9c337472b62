#include "sdk/authentication/refresh.h"

#include <optional>

#include "base/format.h"
#include "base/signals_held.h"
#include "sdk/authentication/errors.h"
#include "sdk/authentication/host_session.h"
#include "sdk/authentication/iam/client.h"
#include "sdk/authentication/uaa/client.h"
#include "sdk/ceruvex/env.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/file_lock.h"
#include "sdk/configuration/file_replace.h"
#include "sdk/http/transport_limits.h"

namespace sdk::authentication {
namespace {

std::string TokenText(const std::string& type, const std::string& access) {
  return base::Sprintf("%s %s", type, access);
}

// C0 controls, DEL, and C1 controls in their UTF-8 form.
bool HasControl(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < s.size()) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// Room reserved for the new host file beyond its current size: both new
// tokens at their largest.
constexpr std::uint64_t kSaveRoom = 2 * kMaxTokenSize;

base::http::TransportOptions TokenTransportOptions(core_config::ReadWriter& config) {
  auto options = http::BoundedTransportOptions(config.HTTPTimeout());
  if (options.timeout.count() <= 0) options.timeout = kRenewalFallbackTimeout;
  return options;
}

}  // namespace

base::ErrorPtr CheckTokenAnswer(const iam::Token& token) {
  const struct {
    const std::string& value;
    const char* name;
    bool required;
    bool capped;
  } parts[] = {{token.AccessToken, "access token", true, true},
               {token.TokenType, "token type", true, false},
               {token.RefreshToken, "refresh token", false, true}};
  for (const auto& part : parts) {
    if (part.required && part.value.empty()) {
      return base::MakeError(std::string("the token service's answer has no ") + part.name);
    }
  }
  for (const auto& part : parts) {
    if (part.capped && part.value.size() > kMaxTokenSize) {
      return base::MakeError(std::string("the ") + part.name + " of the token service's answer is larger than " +
                             std::to_string(kMaxTokenSize >> 10) + " KiB");
    }
  }
  for (const auto& part : parts) {
    if (HasControl(part.value)) {
      return base::MakeError(std::string("the token service's answer has a control character in its ") + part.name);
    }
  }
  return nullptr;
}

base::Result<std::string> RefreshIAMToken(core_config::ReadWriter& config, const IAMRefreshOptions& options) {
  // IAM_ENDPOINT has no legacy twin; when set, it wins over the host file.
  static constexpr ceruvex::Env kIAMEndpoint("IAM_ENDPOINT");
  const std::string endpoint = ceruvex::EnvWins(kIAMEndpoint, [&config] { return config.IAMEndpoint(); });
  if (endpoint.empty()) return base::MakeError("IAM endpoint is not set");

  const auto limits = TokenTransportOptions(config);
  const HostSession ours{config.IAMToken(), config.IAMRefreshToken(), config.CurrentAccount()};
  const std::string path = config.HostFilePath();

  // Another run holding the lock is renewing this same session: wait for it,
  // then take what it saved instead of spending the refresh token again.
  std::optional<configuration::FileLock> lock;
  auto adopt = [&](const HostSession& now) {
    config.KeepIAMTokens(now.IAMToken, now.IAMRefreshToken);
    return now.IAMToken;
  };
  if (!path.empty()) {
    auto taken = configuration::FileLock::Acquire(configuration::LockPathFor(path), limits.timeout);
    if (!taken.ok()) {
      // A lock file that cannot be made or opened: the directory does not
      // take the save either; better found before the refresh token is spent.
      if (base::Is<configuration::PathError>(taken.error()) ||
          base::Is<configuration::RefusedPathError>(taken.error())) {
        config.ReportError(taken.error());
      }
      return taken.error();
    }
    lock.emplace(std::move(*taken));
    auto now = ReadHostSession(path);
    if (now.ok() && RenewedElsewhere(*now, ours)) return adopt(*now);
  }

  // Once the request is out, the service may rotate the refresh token at
  // any moment; stopped before the save, the file would keep a spent one.
  // Held from the preparation of the save on, so that no interruption
  // leaves its temporary file behind.
  const base::SignalsHeld held;
  // The answer can be saved, or the refresh token is not spent: the new
  // file is made and its room reserved (a full disk, a folder this user
  // cannot write) before anything is sent.
  std::optional<configuration::PreparedReplacement> replacement;
  if (!path.empty()) {
    auto prepared = configuration::PreparedReplacement::Prepare(path, kSaveRoom);
    if (!prepared.ok()) {
      config.ReportError(prepared.error());
      return prepared.error();
    }
    replacement.emplace(std::move(*prepared));
  }

  auto http = options.http ? options.http : std::make_shared<base::http::Transport>(limits);
  auto client = iam::NewClient(iam::DefaultConfig(endpoint), rest::Client(std::move(http)));
  auto token = client->GetToken(iam::RefreshTokenRequest(ours.IAMRefreshToken));
  if (!token.ok()) {
    // Refused as spent: a process that does not take the lock (an older
    // plug-in, the host) may have renewed and saved already.
    if (!path.empty() && base::Is<InvalidTokenError>(token.error())) {
      auto now = ReadHostSession(path);
      if (now.ok() && RenewedElsewhere(*now, ours)) return adopt(*now);
    }
    return token.error();
  }
  if (base::ErrorPtr err = CheckTokenAnswer(*token)) return err;
  const std::string text = TokenText(token->TokenType, token->AccessToken);
  // A service that does not issue a new refresh token leaves the old one
  // valid (OAuth 2.0): it is kept.
  const std::string refresh = token->RefreshToken.empty() ? ours.IAMRefreshToken : token->RefreshToken;

  if (path.empty()) {
    config.SetIAMToken(text);
    config.SetIAMRefreshToken(refresh);
    return text;
  }
  config.KeepIAMTokens(text, refresh);
  auto saved = SaveRenewedTokens(*replacement, path, ours, text, refresh);
  if (!saved.ok()) config.ReportError(base::Make<UnsavedSessionError>(saved.error()));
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
    // The service has taken the old refresh token back: stopped between the
    // two saves, the file would keep the new access token with a refresh
    // token that no longer works.
    const base::SignalsHeld held;
    config.SetUAAToken(text);
    config.SetUAARefreshToken(token->RefreshToken);
  }
  return text;
}

}  // namespace sdk::authentication
