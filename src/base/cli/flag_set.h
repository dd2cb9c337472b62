// Parsing of one command's flags with the conventions users of cloud CLIs
// know: flags and positional arguments may be mixed (flags are moved to the
// front), one or two leading dashes, "--name=value" or "--name value", "--"
// ends flag parsing, and a flag given under two of its names is an error.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/cli/command.h"
#include "base/error.h"

namespace base::cli {

// Moves every flag (and the value after a flag without "=") in front of the
// positional arguments, keeping both groups in order; "--" stops the moving.
std::vector<std::string> ReorderArgs(const std::vector<std::string>& args);

class FlagSet {
 public:
  explicit FlagSet(std::vector<Flag> flags);

  // Parses args (already reordered); returns a ParseError on failure.
  [[nodiscard]] ErrorPtr Parse(const std::vector<std::string>& args);

  // Value of a string flag by any of its names; empty when not given.
  std::string String(const std::string& name) const;
  // A switch flag's value; false when not given.
  bool Bool(const std::string& name) const;
  // Whether the flag was given by any of its names, whatever its value.
  bool IsSet(const std::string& name) const;
  const std::vector<std::string>& Args() const { return args_; }

 private:
  const Flag* Lookup(const std::string& name) const;
  std::vector<Flag> flags_;
  std::map<std::string, std::string> values_;  // by the canonical (first) name
  std::map<std::string, std::vector<std::string>> given_;  // canonical name -> names used
  std::vector<std::string> args_;
};

}  // namespace base::cli
