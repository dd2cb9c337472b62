/*
 * Reads and writes settings that may have two variable names, and formats the version number.
 */
#include "sdk/ceruvex/env.h"

#include "base/environment.h"

namespace sdk::ceruvex {

std::string Getenv(const char* name) { return base::GetEnvOr(name); }

std::string Env::Get() const {
  for (const char* n : names_) {
    // A setting without a legacy name holds null in the second slot, which ends the list.
    if (n == nullptr) break;
    std::string v = Getenv(n);
    if (!v.empty()) return v;
  }
  return "";
}

base::ErrorPtr Env::Set(const std::string& value) const {
  for (const char* n : names_) {
    if (n == nullptr) break;
    // Names set before a failure keep the new value; nothing is rolled back.
    if (base::ErrorPtr err = base::SetEnv(n, value)) return err;
  }
  return nullptr;
}

std::vector<std::string> Env::Names() const {
  std::vector<std::string> names;
  for (const char* n : names_) {
    if (n != nullptr) names.emplace_back(n);
  }
  return names;
}

std::string VersionType::String() const {
  // Only all three zeros give the empty text: 0.3.0 still prints as "0.3.0".
  if (Major == 0 && Minor == 0 && Build == 0) return "";
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build);
}

}  // namespace sdk::ceruvex
