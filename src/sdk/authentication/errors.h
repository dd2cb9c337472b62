// What the token services answer when they refuse, as error kinds shared by
// the IAM and UAA clients. The texts go through the SDK's translation.
#pragma once

#include <string>

#include "base/error.h"

namespace sdk::authentication {

// The refresh token (or the token given) is no longer accepted; the user
// has to log in again. "Invalid token: <description>"
class InvalidTokenError : public base::Error {
 public:
  explicit InvalidTokenError(std::string description) : Description(std::move(description)) {}
  std::string Message() const override;
  std::string Description;
};

// "Remote server error. Status code: ..., error code: ..., message: ..."
class ServerError : public base::Error {
 public:
  ServerError(int status_code, std::string error_code, std::string description)
      : StatusCode(status_code), ErrorCode(std::move(error_code)), Description(std::move(description)) {}
  std::string Message() const override;
  int StatusCode;
  std::string ErrorCode;
  std::string Description;
};

// "Invalid grant type: <description>"
class InvalidGrantTypeError : public base::Error {
 public:
  explicit InvalidGrantTypeError(std::string description) : Description(std::move(description)) {}
  std::string Message() const override;
  std::string Description;
};

// "External authentication failed. Error code: ..., message: ..."
class ExternalAuthenticationError : public base::Error {
 public:
  ExternalAuthenticationError(std::string error_code, std::string error_message)
      : ErrorCode(std::move(error_code)), ErrorMessage(std::move(error_message)) {}
  std::string Message() const override;
  std::string ErrorCode;
  std::string ErrorMessage;
};

}  // namespace sdk::authentication
