// The UAA token service's records: the token answer and the error body.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/json_reader.h"

namespace sdk::authentication::uaa {

struct Token {
  std::string AccessToken;   // "access_token"
  std::string RefreshToken;  // "refresh_token"
  std::string TokenType;     // "token_type"
  int64_t ExpiresIn = 0;     // "expires_in", whole seconds
  std::string Scope;         // "scope"

  base::ErrorPtr Decode(const base::json::Value& v);
};

struct APIError {
  std::string Error;             // "error"
  std::string ErrorDescription;  // "error_description"

  base::ErrorPtr Decode(const base::json::Value& v);
};

}  // namespace sdk::authentication::uaa
