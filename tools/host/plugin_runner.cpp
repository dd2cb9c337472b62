#include "plugin_runner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/json_reader.h"
#include "sdk/ceruvex/env.h"
#include "sdk/configuration/config_helpers/config_helpers.h"
#include "sdk/configuration/file_io.h"

namespace host {
namespace {

// The colour setting a host hands to its plug-ins: its stored one
// (`skyloom config --color`), unless its own environment already sets the
// colour, which then reaches the plug-in as it is. Empty when there is
// nothing to hand over. The configuration file is only read here: a file the
// host cannot read or decode is left for the plug-in to meet.
std::string ColourToHandOver() {
  if (!sdk::ceruvex::EnvColor.Get().empty()) return "";
  auto bytes = sdk::configuration::ReadFile(sdk::config_helpers::ConfigFilePath());
  if (!bytes.ok()) return "";
  auto doc = base::json::Parse(*bytes);
  if (!doc.ok()) return "";
  const base::json::Value* stored = base::json::FindMember(*doc, "ColorEnabled");
  if (stored == nullptr || !stored->is_string()) return "";
  const std::string& value = stored->get_ref<const std::string&>();
  return value == "true" || value == "false" ? value : "";
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

int WaitFor(pid_t pid, int* status) {
  while (waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return 0;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace

base::Result<std::string> ReadMetadata(const std::string& executable) {
  int fds[2];
  if (pipe(fds) != 0) return base::MakeError(std::string("cannot create a pipe: ") + std::strerror(errno));
  std::vector<std::string> args{executable, "SendMetadata"};
  auto argv = Argv(args);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return base::MakeError(std::string("cannot start the plug-in: ") + std::strerror(errno));
  }
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (WaitFor(pid, &status) != 0) return base::MakeError("lost the plug-in process");
  int code = ExitCodeOf(status);
  if (code == 127) return base::MakeError("cannot run " + executable);
  if (code != 0) return base::MakeError(executable + " SendMetadata exited with status " + std::to_string(code));
  return out;
}

base::Result<int> RunPlugin(const std::string& executable, const std::vector<std::string>& args,
                            const std::string& cli_name, const std::string& plugin_namespace) {
  std::vector<std::string> all{executable};
  all.insert(all.end(), args.begin(), args.end());
  auto argv = Argv(all);
  const std::string colour = ColourToHandOver();
  // Like system(): while the plug-in runs, an interrupt from the terminal is
  // the plug-in's to handle; the host just waits for its status.
  struct sigaction ignore {}, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    setenv("SKYLOOM_CLI", cli_name.c_str(), 1);
    setenv("SKYLOOM_PLUGIN_NAMESPACE", plugin_namespace.c_str(), 1);
    if (!colour.empty()) setenv("SKYLOOM_COLOR", colour.c_str(), 1);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  int saved = errno;
  int status = 0;
  int waited = pid > 0 ? WaitFor(pid, &status) : -1;
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (pid < 0) return base::MakeError(std::string("cannot start the plug-in: ") + std::strerror(saved));
  if (waited != 0) return base::MakeError("lost the plug-in process");
  return ExitCodeOf(status);
}

}  // namespace host
