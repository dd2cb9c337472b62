#include "sdk/ceruvex/env.h"

#include "base/environment.h"

namespace sdk::ceruvex {

const Env EnvTrace({"SKYLOOM_TRACE", "CERUVEX_TRACE"});
const Env EnvColor({"SKYLOOM_COLOR", "CERUVEX_COLOR"});
const Env EnvVersionCheck({"SKYLOOM_VERSION_CHECK", "CERUVEX_VERSION_CHECK"});
const Env EnvAnalytics({"SKYLOOM_ANALYTICS", "CERUVEX_ANALYTICS"});
const Env EnvHTTPTimeout({"SKYLOOM_HTTP_TIMEOUT", "CERUVEX_HTTP_TIMEOUT"});
const Env EnvAPIKey({"SKYLOOM_API_KEY", "CERUVEX_API_KEY"});
const Env EnvConfigHome({"SKYLOOM_HOME", "CERUVEX_HOME"});
const Env EnvConfigDir({"SKYLOOM_CONFIG_HOME"});
const Env EnvCLIName({"SKYLOOM_CLI", "CERUVEX_CLI"});
const Env EnvPluginNamespace({"SKYLOOM_PLUGIN_NAMESPACE", "CERUVEX_PLUGIN_NAMESPACE"});

std::string Getenv(const char* name) { return base::GetEnvOr(name); }

std::string Env::Get() const {
  for (const auto& n : names_) {
    std::string v = Getenv(n.c_str());
    if (!v.empty()) return v;
  }
  return "";
}

base::ErrorPtr Env::Set(const std::string& value) const {
  for (const auto& n : names_) {
    if (base::ErrorPtr err = base::SetEnv(n, value)) return err;
  }
  return nullptr;
}

std::string VersionType::String() const {
  if (Major == 0 && Minor == 0 && Build == 0) return "";
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build);
}

}  // namespace sdk::ceruvex
