// The error kind by which a command reports a wrong command line; the action
// wrapper answers it with the command's help and exit status 2.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace plugin::errors {

class InvalidUsageError : public base::Error {
 public:
  explicit InvalidUsageError(std::string message) : Message_(std::move(message)) {}
  // "Incorrect Usage: <message>", or "Incorrect Usage." without a message.
  std::string Message() const override;
  const std::string& UsageMessage() const { return Message_; }

 private:
  std::string Message_;
};

base::ErrorPtr NewInvalidUsageError(std::string message);
// "Options '--a', '--b' are missing."
base::ErrorPtr NewMissingMultipleFlagsError(const std::vector<std::string>& flags);
// "Invalid value for option '--flag', only 'a | b' are permitted"
base::ErrorPtr NewInvalidValueError(const std::string& flag, const std::vector<std::string>& values);

}  // namespace plugin::errors
