// Errors of the command-line framework: an exit error ends the process with
// its status (printing its message, when not empty, on standard error); a
// parse error reports a command line the flag parser refused.
#pragma once

#include <string>

#include "base/error.h"

namespace base::cli {

// Exit statuses of the program.
enum ExitCode : int {
  kExitOK = 0,
  kExitFailure = 1,
  kExitUsage = 2,
  kExitUnknownCommand = 3,
};

class ExitError : public Error {
 public:
  ExitError(int code, std::string message) : code_(code), message_(std::move(message)) {}
  std::string Message() const override { return message_; }
  int Code() const { return code_; }

 private:
  int code_;
  std::string message_;
};

[[nodiscard]] inline ErrorPtr NewExitError(std::string message, int code) { return Make<ExitError>(code, std::move(message)); }

class ParseError : public Error {
 public:
  explicit ParseError(std::string text) : text_(std::move(text)) {}
  std::string Message() const override { return text_; }

 private:
  std::string text_;
};

// A flag the command does not define; name() is as given, without dashes.
class UnknownFlagError : public ParseError {
 public:
  UnknownFlagError(std::string name, std::string text) : ParseError(std::move(text)), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace base::cli
