/*
 * Turns a command's arguments into a map from long flag names to values, stopping with an error at
 * the first spelling the caller does not allow.
 */
#include "flags.h"

namespace host {

base::Result<std::map<std::string, std::string>> ParseFlags(const std::vector<std::string>& args,
                                                            const std::map<std::string, std::string>& allowed) {
  std::map<std::string, std::string> values;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string spelling = args[i];
    std::optional<std::string> value;
    // Splits at the first '=': "--api=x=y" gives "--api" and "x=y", while "-a=x" is looked up
    // whole.
    if (auto eq = spelling.find('='); spelling.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = spelling.substr(eq + 1);
      spelling = spelling.substr(0, eq);
    }
    auto it = allowed.find(spelling);
    if (it == allowed.end()) return base::MakeError("unknown flag or argument '" + args[i] + "'");
    if (!value) {
      if (i + 1 >= args.size()) return base::MakeError("flag '" + spelling + "' needs a value");
      value = args[++i];
    }
    // Spellings that share a long name share one entry, so the last one given wins.
    values[it->second] = *value;
  }
  return values;
}

}  // namespace host
