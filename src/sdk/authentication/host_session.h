// The login session as the host file holds it right now, read afresh from
// disk, and the write-back of renewed tokens into that file. Used by the
// renewal under its lock, so that a renewal never undoes what another
// process wrote meanwhile (a logout, a new login, a changed setting).
#pragma once

#include <string>

#include "base/error.h"
#include "sdk/configuration/file_replace.h"
#include "sdk/models/account.h"

namespace sdk::authentication {

struct HostSession {
  std::string IAMToken;
  std::string IAMRefreshToken;
  models::Account Account;
};

// The session keys of the host file at path, read without writing it. An
// error when the file cannot be read or does not decode as a host file.
base::Result<HostSession> ReadHostSession(const std::string& path);

// The session another run has renewed since `ours` was read: the file
// holds the same account with both tokens present and another refresh
// token and access token. False when the file still holds ours, was
// cleared, belongs to another account, or cannot be read.
bool RenewedElsewhere(const HostSession& now, const HostSession& ours);

// Writes token and refresh_token into the host file as it is now, when it
// still holds the session whose refresh token was spent (the same refresh
// token and account): every other key stays as found (keys in ascending
// order, as a token save writes them). The new file is written through
// `replacement`, prepared for path before the refresh token was spent.
// True when saved; false, with nothing written, when the session was
// cleared or replaced meanwhile or the file no longer decodes as a host
// file; an error when reading (other than a missing file) or writing fails.
// The replacement is used up either way (its temporary file is gone).
base::Result<bool> SaveRenewedTokens(configuration::PreparedReplacement& replacement, const std::string& path,
                                     const HostSession& spent, const std::string& token,
                                     const std::string& refresh_token);

// The renewed tokens could not be written into the host file. The refresh
// token they replace is spent, so the login ends with this run.
class UnsavedSessionError : public base::Error {
 public:
  explicit UnsavedSessionError(base::ErrorPtr cause) : cause_(std::move(cause)) {}
  // "the session could not be saved and a new login is needed: <cause>"
  std::string Message() const override;
  const base::ErrorPtr& Cause() const { return cause_; }

 private:
  base::ErrorPtr cause_;
};

}  // namespace sdk::authentication
