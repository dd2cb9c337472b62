/*
 * Splits a flag's comma-separated name text into single names, and matches a given name exactly
 * against a command's name and aliases.
 */
#include "base/cli/command.h"

namespace base::cli {

std::vector<std::string> Flag::Names() const {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= Name.size()) {
    size_t comma = Name.find(',', start);
    std::string part = Name.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const auto b = part.find_first_not_of(' ');
    const auto e = part.find_last_not_of(' ');
    // Blank parts are dropped: "force, , f" gives "force" and "f".
    if (b != std::string::npos) names.push_back(part.substr(b, e - b + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

bool Command::HasName(const std::string& name) const {
  if (Name == name) return true;
  for (const auto& a : Aliases) {
    if (a == name) return true;
  }
  return false;
}

}  // namespace base::cli
