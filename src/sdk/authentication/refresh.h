// Renewing the stored access token at the token service and saving the new
// tokens back into the host's configuration: what the plug-in context's
// RefreshIAMToken and RefreshUAAToken do.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/http/transport.h"
#include "sdk/authentication/iam/records.h"
#include "sdk/configuration/core_config/interfaces.h"

namespace sdk::authentication {

// Bound on a renewal (the wait for another run's renewal, then the token
// request) when the host sets no HTTP time-out: the ending signals are held
// while the request is out, so it must end.
inline constexpr std::chrono::seconds kRenewalFallbackTimeout{30};

// The largest access token and refresh token a token answer may carry
// (each); a real one is a few KiB.
inline constexpr std::size_t kMaxTokenSize = std::size_t{64} << 10;

struct IAMRefreshOptions {
  // The token client's transport; null: a fresh one with the bounds of
  // sdk/http/transport_limits.h (those of the service client: connect, TLS
  // handshake and overall time-out, answer cap; kRenewalFallbackTimeout when
  // no time-out is set), proxy from the environment, certificates always
  // verified, not traced.
  std::shared_ptr<base::http::RoundTripper> http;
};

// Endpoint from IAM_ENDPOINT, else the host's IAMEndpoint ("IAM endpoint is
// not set" when neither is); exchanges the stored refresh token and returns
// "<type> <access token>".
//
// When the store is kept in a file, renewals of all plug-in runs are
// serialised on the lock file beside it (waited for within the time-out; a
// lock file that cannot be opened goes to the store's error handler):
// - a run that finds, under the lock, that another run has renewed the
//   same session meanwhile takes the tokens from the file and sends nothing;
// - before the request, the new host file is created beside the old one
//   and room is reserved for it (PreparedReplacement); when that fails
//   (a full disk, a folder this user cannot write), the failure goes to
//   the store's error handler and nothing is sent, so the stored refresh
//   token stays unspent;
// - from preparing the save until the tokens are saved, SIGINT, SIGTERM,
//   SIGHUP and SIGQUIT are held, since the service rotates the refresh
//   token on answering;
// - an answer that CheckTokenAnswer refuses is a failure (nothing saved);
//   an answer without a refresh token keeps the stored one;
// - the save re-reads the file and replaces only "IAMToken" and
//   "IAMRefreshToken", in one write into the prepared file; when the
//   session there was cleared or replaced meanwhile, nothing is written
//   and the new tokens serve this run only. A failed write goes to the
//   store's error handler as an UnsavedSessionError.
base::Result<std::string> RefreshIAMToken(core_config::ReadWriter& config, const IAMRefreshOptions& options = {});

// Why a token answer cannot be stored: no access token or token type, an
// access or refresh token larger than kMaxTokenSize, or a control
// character in one of the three. Null when sound; an answer without a
// refresh token is sound (the stored one stays valid).
base::ErrorPtr CheckTokenAnswer(const iam::Token& token);

// The same for the Cloud Foundry side at its UAA token service
// ("CloudFoundry API endpoint is not set" when it has no API endpoint).
base::Result<std::string> RefreshUAAToken(core_config::CFConfig& config,
                                          std::shared_ptr<base::http::RoundTripper> http = nullptr);

}  // namespace sdk::authentication
