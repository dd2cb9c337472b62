// Records of the command-line framework: commands, flags and actions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"

namespace base::cli {

class Context;  // the parsed command line of the running command

using Action = std::function<ErrorPtr(Context&)>;

enum class FlagKind { String, Bool };

struct Flag {
  FlagKind kind = FlagKind::String;
  // Long name first, then for a flag with a short form ", " and the short name ("force, f").
  std::string Name;
  std::string Usage;

  // The names in declaration order ("force", "f").
  std::vector<std::string> Names() const;
  bool TakesValue() const { return kind == FlagKind::String; }
};

inline Flag StringFlag(std::string name, std::string usage) { return {FlagKind::String, std::move(name), std::move(usage)}; }
inline Flag BoolFlag(std::string name, std::string usage) { return {FlagKind::Bool, std::move(name), std::move(usage)}; }

struct Command {
  std::string Name;
  std::vector<std::string> Aliases;
  std::string Category;
  std::string Usage;
  std::string Description;
  std::vector<Flag> Flags;
  Action action;
  std::vector<Command> Subcommands;
  // When set, the command's category, usage line, description and flags are
  // those of the record details returns, and this record's own are not
  // read: an application can then hold commands whose texts are made only
  // when a run needs them (its help, its flags). The record returned must
  // stay valid while the application runs.
  std::function<const Command&()> details;

  bool HasName(const std::string& name) const;
  // This record, or the one details gives.
  const Command& Details() const { return details ? details() : *this; }
};

}  // namespace base::cli
