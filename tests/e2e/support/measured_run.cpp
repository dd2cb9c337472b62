/*
 * Runs one child to its end and reports its output, exit, peak memory and times. Prepared builds
 * the argument and environment arrays before the fork; RunMeasured forks, applies the optional
 * limits in the child, then loops over a short poll that collects output, sends the requested
 * signal and checks for the exit. The loop ends when the child is reaped, even if its pipes are
 * still open, so a last pass empties them. wait4 does the reaping because it also hands back the
 * resource usage.
 */
#include "support/measured_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// argv and environment prepared before fork: the child only makes
// async-signal-safe calls.
struct Prepared {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string path;

  Prepared(const std::vector<std::string>& command, const ProcessOptions& options)
      : args(command), path(FindExecutable(command.empty() ? std::string() : command[0])) {
    std::map<std::string, std::string> vars;
    if (!options.clear_env) {
      for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
      }
    }
    // Overrides come after the inherited variables: a value replaces or adds, nullopt removes. The
    // map leaves one entry per name.
    for (const auto& [k, v] : options.env) {
      if (v) {
        vars[k] = *v;
      } else {
        vars.erase(k);
      }
    }
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    // These pointers lead into the strings of args and env, so both vectors must be complete by
    // now and stay unchanged. A copy of this object would still point into the original.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

}  // namespace

MeasuredResult RunMeasured(const std::vector<std::string>& argv, const MeasuredOptions& options) {
  MeasuredResult r;
  const Prepared launch(argv, options.process);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the parent's pipe ends out of the new program. dup2 clears the flag on the
  // copies at 0, 1 and 2.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return r;
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return r;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // A process group of its own lets the timeout kill reach the child's descendants too.
    setpgid(0, 0);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Each setup step that fails has its own exit status: 125 for the size limit, 124 for the
    // user, 126 for the directory and 127 for the exec.
    if (options.file_size_limit) {
      signal(SIGXFSZ, SIG_IGN);  // an ignored disposition survives exec
      const rlimit limit{*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (options.uid) {
      // setuid comes last because changing the groups needs the privilege it gives up. The uid
      // serves as the group id as well.
      if (setgroups(0, nullptr) != 0 || setgid(*options.uid) != 0 || setuid(*options.uid) != 0) _exit(124);
    }
    if (!options.process.cwd.empty() && chdir(options.process.cwd.c_str()) != 0) _exit(126);
    execve(launch.path.c_str(), launch.argv.data(), launch.envp.data());
    _exit(127);
  }
  // While the parent held the write ends, the reads below would never see end of file.
  for (const int fd : {in_pipe[0], out_pipe[1], err_pipe[1]}) close(fd);
  if (pid < 0) {
    for (const int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) close(fd);
    return r;
  }
  // Small standard input only: it fits in the pipe.
  if (!options.process.stdin_text.empty()) {
    [[maybe_unused]] const ssize_t n =
        write(in_pipe[1], options.process.stdin_text.data(), options.process.stdin_text.size());
  }
  close(in_pipe[1]);

  int fds_open[2] = {out_pipe[0], err_pipe[0]};
  std::optional<Clock::time_point> signalled;
  const auto deadline = start + options.process.timeout;
  bool reaped = false;
  int status = 0;
  rusage usage{};
  while (!reaped) {
    // The loop goes on after the kill so that the child is still reaped and its usage collected.
    // The second kill covers a child that has not reached setpgid yet.
    if (Clock::now() > deadline) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      r.timed_out = true;
    }
    // signalled makes this happen once, and its time is the start of signal_to_exit. The signal
    // goes to the child alone, not to its group.
    if (!signalled && options.send_signal_when && options.send_signal_when()) {
      signalled = Clock::now();
      kill(pid, options.signal_number);
    }
    pollfd fds[2] = {{fds_open[0], POLLIN, 0}, {fds_open[1], POLLIN, 0}};
    // The 20 ms limit keeps the condition, the deadline and the exit checked while the child is
    // silent. Closed pipes are -1, which poll ignores.
    if (poll(fds, 2, 20) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buf[65536];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds_open[i]);
        fds_open[i] = -1;
      }
    }
    // Reaped only once both outputs are drained, or the child is gone and
    // something else holds the pipes open.
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      reaped = true;
    } else if (done < 0 && errno != EINTR) {
      break;
    }
  }
  const auto end = Clock::now();
  // Whatever is still in the pipes after the exit.
  for (int i = 0; i < 2; ++i) {
    if (fds_open[i] < 0) continue;
    // A descendant may still hold the write end. Without O_NONBLOCK the read would wait for it;
    // with it the loop stops once the pipe is empty.
    fcntl(fds_open[i], F_SETFL, O_NONBLOCK);
    char buf[65536];
    ssize_t n = 0;
    while ((n = read(fds_open[i], buf, sizeof buf)) > 0) (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
    close(fds_open[i]);
  }
  r.wall = end - start;
  if (signalled) r.signal_to_exit = end - *signalled;
  r.max_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) {
    r.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

}  // namespace e2e
