/*
 * Decides which build of the command-line program the tests run and gives each test a private home
 * to run it in. Environment variables select the program, with a compiled-in path as the fallback,
 * and CliCommand turns the choice into the start of a command line. An OxHome creates its
 * directory and its environment overrides on construction, LoginAt fills both with an emulator's
 * tokens and URL, and Run adds the overrides of the single call before starting the process.
 */
#include "support/ox.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/emulator.h"

namespace e2e {
namespace {

std::atomic<int> g_counter{0};

const char* WindowsCliPath() {
  const char* exe = std::getenv("OX_E2E_WINDOWS_CLI");
  return exe != nullptr && *exe != '\0' ? exe : nullptr;
}

}  // namespace

bool WindowsCli() { return WindowsCliPath() != nullptr; }

std::string CliProgram() {
  const char* cli = std::getenv("OX_E2E_CLI");
  return cli != nullptr && *cli != '\0' ? cli : OX_CLI_PATH;
}

// CliProgram returns a std::string, so this compares text: OX_E2E_CLI set to this build's own path
// still gives false.
bool EmulatedCli() { return CliProgram() != OX_CLI_PATH; }

std::vector<std::string> CliCommand() {
  // A Windows program takes precedence over OX_E2E_CLI. The wrapper script is then argv[0] and the
  // program its first argument.
  if (const char* exe = WindowsCliPath()) return {std::string(OX_SOURCE_DIR) + "/cmake/toolchains/wine-run", exe};
  return {CliProgram()};
}

std::string CliPath(const std::filesystem::path& path) {
  if (!WindowsCli()) return path.string();
  // Wine's Z: drive is the root of the file system, so the path must be absolute first: /tmp/a
  // becomes Z:\tmp\a.
  std::string out = "Z:" + std::filesystem::absolute(path).string();
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

OxHome::OxHome() {
  // The process id separates test processes that run at once, the counter separates homes within
  // one process. Process ids are reused, so a directory left by a killed run is removed before
  // this one is created.
  dir_ = std::filesystem::temp_directory_path() /
         ("ox-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter.fetch_add(1)));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  env_ = {
      {"SKYLOOM_CONFIG_HOME", CliPath(dir_)},
      {"SKYLOOM_CLI", "skyloom"},
      {"SKYLOOM_PLUGIN_NAMESPACE", "ox"},
      {"HOME", dir_.string()},
      {"TZ", "UTC"},
  };
  for (const char* v : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LANGUAGE", "SKYLOOM_COLOR", "CERUVEX_COLOR",
                        "NO_COLOR", "CLICOLOR_FORCE", "TERM",
                        "SKYLOOM_TRACE", "CERUVEX_TRACE", "SKYLOOM_HTTP_TIMEOUT", "CERUVEX_HTTP_TIMEOUT",
                        "SKYLOOM_OX_API_ENDPOINT", "SKYLOOM_OX_VERSION", "IAM_ENDPOINT", "SKYLOOM_HOME",
                        "CERUVEX_HOME", "CERUVEX_CLI", "CERUVEX_PLUGIN_NAMESPACE", "http_proxy", "https_proxy",
                        "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "no_proxy", "NO_PROXY"}) {
    // nullopt takes the variable out of the child's environment, which is not the same as passing
    // it empty.
    env_[v] = std::nullopt;
  }
}

OxHome::~OxHome() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, as a destructor must not throw.
  std::filesystem::remove_all(dir_, ec);
}

void OxHome::WriteHostConfig(const nlohmann::ordered_json& config) {
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // a run can read it.
  std::ofstream(ConfigFile(), std::ios::binary | std::ios::trunc) << config.dump(2);
}

nlohmann::ordered_json OxHome::ReadHostConfig() const {
  std::ifstream in(ConfigFile(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, bad JSON gives a discarded value. A missing file reads as empty text and
  // ends the same way.
  return nlohmann::ordered_json::parse(ss.str(), nullptr, false);
}

void OxHome::LoginAt(Emulator& emulator, const std::string& apikey, const std::string& account_name,
                     const std::string& locale) {
  const TokenPair tokens = emulator.Login(apikey);
  // The account GUID is the bss claim of the access token; the emulator's
  // state tells which account the key belongs to.
  nlohmann::ordered_json config = {
      {"APIEndpoint", emulator.base_url()},
      {"CloudType", "public"},
      {"CloudName", "quorvel"},
      {"Region", "us-south"},
      {"IAMEndpoint", emulator.base_url()},
      {"IAMToken", "Bearer " + tokens.access_token},
      {"IAMRefreshToken", tokens.refresh_token},
      {"Account", {{"GUID", ""}, {"Name", account_name}, {"Owner", ""}}},
      {"Locale", locale},
      {"SDKVersion", "0.3.0"},
  };
  WriteHostConfig(config);
  // Both variables were marked for removal by the constructor; from here on every Run passes them.
  env_["SKYLOOM_OX_API_ENDPOINT"] = emulator.base_url();
  env_["IAM_ENDPOINT"] = emulator.base_url();
}

testsupport::ProcessResult OxHome::Run(const std::vector<std::string>& args, const std::string& stdin_text,
                          const std::map<std::string, std::optional<std::string>>& extra_env) const {
  testsupport::ProcessOptions options;
  options.env = env_;
  // options.env is a copy, so these values win for this run only. A nullopt here removes a
  // variable that env_ sets.
  for (const auto& [k, v] : extra_env) options.env[k] = v;
  options.stdin_text = stdin_text;
  std::vector<std::string> argv = CliCommand();
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProcess(argv, options);
}

}  // namespace e2e
