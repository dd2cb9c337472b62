// Runs the real ox-cli executable as the host does: a throw-away
// configuration directory, the host's variables (SKYLOOM_CLI,
// SKYLOOM_PLUGIN_NAMESPACE), a pipe as standard input, and nothing from the
// developer's own environment that would change the output (locale, colour,
// trace, endpoints, proxies).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace e2e {

class Emulator;

// The program under test: this build's ox-cli, or, when OX_E2E_WINDOWS_CLI
// names a Windows build's ox-cli.exe (scripts/test --windows), that program
// run under Wine through cmake/toolchains/wine-run.
std::vector<std::string> CliCommand();
bool WindowsCli();
// The Linux program under test: this build's ox-cli, or another build's
// when OX_E2E_CLI names one, such as a cross-build's ox-cli-emulated, which
// runs it under qemu-user (EmulatedCli(): its times and memory include the
// emulator's).
std::string CliProgram();
bool EmulatedCli();
// A path as the program under test names it: unchanged for ox-cli, the
// Wine drive form (Z:\tmp\...) for ox-cli.exe.
std::string CliPath(const std::filesystem::path& path);

class OxHome {
 public:
  OxHome();
  ~OxHome();
  OxHome(const OxHome&) = delete;
  OxHome& operator=(const OxHome&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path ConfigFile() const { return dir_ / "config.json"; }

  // Writes the host configuration file as given.
  void WriteHostConfig(const nlohmann::ordered_json& config);
  // Reads it back (null when missing or not JSON).
  nlohmann::ordered_json ReadHostConfig() const;
  // Logs in at the emulator with an API key and writes the host file the way
  // the host does after a login (tokens, endpoints, account, public cloud).
  void LoginAt(Emulator& emulator, const std::string& apikey, const std::string& account_name = "Demo Account",
               const std::string& locale = "");

  // Variables for every run; a value of nullopt removes the variable.
  std::map<std::string, std::optional<std::string>>& env() { return env_; }

  // Runs ox-cli with args; stdin_text is piped to it.
  testsupport::ProcessResult Run(const std::vector<std::string>& args, const std::string& stdin_text = "",
                    const std::map<std::string, std::optional<std::string>>& extra_env = {}) const;

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::optional<std::string>> env_;
};

// The account part of the announcements after LoginAt with its defaults.
inline constexpr char kWho[] = "under account Demo Account as user demo@example.com...\n";

// How often what occurs in text, overlapping occurrences included.
inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace e2e
