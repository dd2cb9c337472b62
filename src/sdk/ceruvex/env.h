// The host's environment settings: each setting has a current SKYLOOM_ name
// and (mostly) a legacy CERUVEX_ name; the first non-empty value wins, and a
// variable set to the empty text counts as unset.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace sdk::ceruvex {

class Env {
 public:
  explicit Env(std::vector<std::string> names) : names_(std::move(names)) {}
  // Value of the first name whose environment value is non-empty.
  std::string Get() const;
  // Sets every name to value, in order; the first failure is returned.
  base::ErrorPtr Set(const std::string& value) const;
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

extern const Env EnvTrace;
extern const Env EnvColor;
extern const Env EnvVersionCheck;
extern const Env EnvAnalytics;
extern const Env EnvHTTPTimeout;
extern const Env EnvAPIKey;
extern const Env EnvConfigHome;
extern const Env EnvConfigDir;
extern const Env EnvCLIName;
extern const Env EnvPluginNamespace;

struct VersionType {
  int Major = 0;
  int Minor = 0;
  int Build = 0;
  // "Major.Minor.Build"; the empty text for 0.0.0.
  std::string String() const;
};

// The SDK version of this build.
inline constexpr VersionType Version{0, 3, 0};

// The one rule for a setting that both the environment and the host file
// (or another fallback) give: the environment wins. read sees env.Get() (the
// first non-empty variable, else the empty text) and returns the value it
// gives, or nothing when it gives none or one read refuses; then fallback()
// is the value. fallback is called only then, so a host file that need not
// be read is not read.
template <class Fallback, class Read>
auto EnvWins(const Env& env, Fallback&& fallback, Read&& read) -> decltype(fallback()) {
  if (auto value = std::forward<Read>(read)(env.Get())) return *std::move(value);
  return std::forward<Fallback>(fallback)();
}

// A text setting: any non-empty value of the environment wins.
template <class Fallback>
std::string EnvWins(const Env& env, Fallback&& fallback) {
  return EnvWins(env, std::forward<Fallback>(fallback),
                 [](std::string value) { return value.empty() ? std::nullopt : std::optional(std::move(value)); });
}

// Reads one environment variable; empty when unset.
std::string Getenv(const char* name);

}  // namespace sdk::ceruvex
