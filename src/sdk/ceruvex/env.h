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

// One setting's variable names, current first. A constant: the table below
// costs nothing at start-up.
class Env {
 public:
  constexpr explicit Env(const char* name, const char* legacy = nullptr) : names_{name, legacy} {}
  // Value of the first name whose environment value is non-empty.
  std::string Get() const;
  // Sets every name to value, in order; the first failure is returned.
  base::ErrorPtr Set(const std::string& value) const;
  // The names, current first.
  std::vector<std::string> Names() const;

 private:
  const char* names_[2];
};

inline constexpr Env EnvTrace("SKYLOOM_TRACE", "CERUVEX_TRACE");
inline constexpr Env EnvColor("SKYLOOM_COLOR", "CERUVEX_COLOR");
inline constexpr Env EnvVersionCheck("SKYLOOM_VERSION_CHECK", "CERUVEX_VERSION_CHECK");
inline constexpr Env EnvAnalytics("SKYLOOM_ANALYTICS", "CERUVEX_ANALYTICS");
inline constexpr Env EnvHTTPTimeout("SKYLOOM_HTTP_TIMEOUT", "CERUVEX_HTTP_TIMEOUT");
inline constexpr Env EnvAPIKey("SKYLOOM_API_KEY", "CERUVEX_API_KEY");
inline constexpr Env EnvConfigHome("SKYLOOM_HOME", "CERUVEX_HOME");
inline constexpr Env EnvConfigDir("SKYLOOM_CONFIG_HOME");
inline constexpr Env EnvCLIName("SKYLOOM_CLI", "CERUVEX_CLI");
inline constexpr Env EnvPluginNamespace("SKYLOOM_PLUGIN_NAMESPACE", "CERUVEX_PLUGIN_NAMESPACE");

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
