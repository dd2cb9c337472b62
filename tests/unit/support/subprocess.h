// Runs a child process with a given argument list, environment additions and
// standard input, capturing standard output, standard error and the exit
// status. For tests that exercise the real executable.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

struct ProcessOptions {
  // Variables to set (value) or remove (nullopt) on top of the current environment.
  std::map<std::string, std::optional<std::string>> env;
  std::string stdin_text;
  // Replace standard output by this file (for example /dev/full) instead of capturing it.
  std::string stdout_path;
  int timeout_seconds = 30;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace testsupport
