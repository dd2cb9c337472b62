// The IAM token service's records: the token answer, the error body and
// the discovery document.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/json_reader.h"
#include "sdk/common/types/unix_time.h"

namespace sdk::authentication::iam {

struct Token {
  std::string AccessToken;      // "access_token"
  std::string RefreshToken;     // "refresh_token"
  std::string TokenType;        // "token_type"
  std::string Scope;            // "scope"
  types::UnixTime Expiry;       // "expiration", whole seconds
  std::string UAAToken;         // "uaa_token"
  std::string UAARefreshToken;  // "uaa_refresh_token"
  int64_t IMSUserID = 0;        // "ims_user_id"
  std::string IMSToken;         // "ims_token"

  base::ErrorPtr Decode(const base::json::Value& v);
};

struct Requirement {
  std::string Code;   // "code"
  std::string Error;  // "error"
};

struct APIError {
  std::string ErrorCode;     // "errorCode"
  std::string ErrorMessage;  // "errorMessage"
  std::string ErrorDetails;  // "errorDetails"
  iam::Requirement Requirements;  // "requirements"

  base::ErrorPtr Decode(const base::json::Value& v);
};

struct Endpoint {
  std::string AuthorizationEndpoint;  // "authorization_endpoint"
  std::string TokenEndpoint;          // "token_endpoint"
  std::string PasscodeEndpoint;       // "passcode_endpoint"

  base::ErrorPtr Decode(const base::json::Value& v);
};

}  // namespace sdk::authentication::iam
