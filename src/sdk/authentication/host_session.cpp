#include "sdk/authentication/host_session.h"

#include <cerrno>

#include "sdk/configuration/core_config/zorv_config_data.h"
#include "sdk/configuration/file_io.h"
#include "sdk/configuration/persistor.h"

namespace sdk::authentication {
namespace {

// A host file whose bytes are gone: the same as a cleared session.
bool IsMissing(const base::ErrorPtr& err) {
  const auto* pe = base::As<configuration::PathError>(err);
  return pe != nullptr && pe->Errno() == ENOENT;
}

}  // namespace

base::Result<HostSession> ReadHostSession(const std::string& path) {
  auto bytes = configuration::ReadFile(path);
  if (!bytes.ok()) return bytes.error();
  core_config::ZORVConfigData data;
  if (base::ErrorPtr err = data.Unmarshal(*bytes)) return err;
  return HostSession{data.IAMToken, data.IAMRefreshToken, data.Account};
}

bool RenewedElsewhere(const HostSession& now, const HostSession& ours) {
  return now.Account == ours.Account && !now.IAMRefreshToken.empty() && !now.IAMToken.empty() &&
         now.IAMRefreshToken != ours.IAMRefreshToken && now.IAMToken != ours.IAMToken;
}

base::Result<bool> SaveRenewedTokens(configuration::PreparedReplacement& replacement, const std::string& path,
                                     const HostSession& spent, const std::string& token,
                                     const std::string& refresh_token) {
  // Used up here, written or not: when nothing is written, its temporary
  // file goes at once, not when the caller lets go of it.
  configuration::PreparedReplacement taken = std::move(replacement);
  // A host rewriting its file in place is waited for: read half-written, the
  // file would look replaced, and the new tokens would not be saved.
  auto bytes = configuration::ReadSettledFile(path);
  if (!bytes.ok()) {
    if (IsMissing(bytes.error())) return false;
    return bytes.error();
  }
  core_config::ZORVConfigData data;
  if (data.Unmarshal(*bytes) != nullptr) return false;
  if (data.IAMRefreshToken != spent.IAMRefreshToken || data.Account != spent.Account) return false;
  data.raw.SetString("IAMToken", token);
  data.raw.SetString("IAMRefreshToken", refresh_token);
  auto out = data.raw.Marshal();
  if (!out.ok()) return out.error();
  if (base::ErrorPtr err = taken.Commit(*out)) return err;
  return true;
}

std::string UnsavedSessionError::Message() const {
  return "the session could not be saved and a new login is needed: " + base::MessageOf(cause_);
}

}  // namespace sdk::authentication
