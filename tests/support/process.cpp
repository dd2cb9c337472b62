/*
 * Runs programs in child processes and collects what they print and how they end. Path, argument
 * list and environment are built in a Launch before fork, so that the child only sets up
 * descriptors and limits and then enters ExecChild. RunProcess sees its child through in one poll
 * loop that feeds the input, drains the outputs, watches the deadline and reaps. BackgroundProcess
 * spreads the same life over its constructor, ReadLine and Stop, which share the process id, the
 * pipe and the text read ahead.
 */
#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// In the child, after fork: only async-signal-safe calls.
[[noreturn]] void ExecChild(const Launch& launch, const ProcessOptions& options) {
  if (options.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);  // an ignored disposition survives exec
    // Soft and hard limit are equal, so an unprivileged program cannot raise its limit again.
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  if (options.uid) {
    // Groups and group id can only be changed while the process still has its privileges, so
    // setuid has to come last.
    if (setgroups(0, nullptr) != 0 || setgid(*options.uid) != 0 || setuid(*options.uid) != 0) _exit(124);
  }
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  // execve runs after chdir, so a relative launch.path is resolved against options.cwd.
  execve(launch.path.c_str(), launch.argv.data(), launch.envp.data());
  // Reached only when execve failed. The codes 124 to 127 keep apart which step went wrong: user,
  // limit, directory or exec.
  _exit(127);
}

// Writes what fits into the non-blocking pipe. A reader that has gone away
// ends the writing with EPIPE; the SIGPIPE that comes with it is blocked for
// this thread and taken back, so that the test process is not killed and
// its signal dispositions, which children inherit, stay as they are.
ssize_t WriteNoSigpipe(int fd, const char* data, size_t size) {
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  const ssize_t n = write(fd, data, size);
  // The calls below may change errno, but the caller decides by the error of the write.
  const int saved = errno;
  if (n < 0 && saved == EPIPE) {
    const timespec zero{};
    // Has to happen before the old mask returns: a SIGPIPE still pending at that point would be
    // delivered and kill the process. The zero time-out keeps this from waiting.
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return n;
}

void Append(ProcessResult* r, int stream, const char* data, ssize_t n) {
  (stream == 0 ? r->out : r->err).append(data, static_cast<size_t>(n));
}

}  // namespace

// The map makes names unique and sorted. With A=1 and B=2 inherited, the changes {A: nullopt, C:
// "3"} give B=2 and C=3; an empty string as value sets the variable to nothing rather than
// removing it.
std::vector<std::string> MergedEnvironment(const EnvChanges& changes, bool clear) {
  std::map<std::string, std::string> vars;
  if (!clear) {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const size_t eq = entry.find('=');
      // Split at the first equals sign, so A=b=c is the name A with the value b=c. emplace keeps
      // the first of two entries with the same name.
      if (eq != std::string::npos) vars.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
  }
  for (const auto& [k, v] : changes) {
    if (v) {
      vars[k] = *v;
    } else {
      vars.erase(k);
    }
  }
  std::vector<std::string> out;
  out.reserve(vars.size());
  for (const auto& [k, v] : vars) out.push_back(k + "=" + v);
  return out;
}

// argv and envp point into the strings of args and env, which therefore must not change
// afterwards; a copy would point into the original, hence the deleted copy operations. An empty
// command gives an empty path, and the child ends with 127.
Launch::Launch(const std::vector<std::string>& command, const EnvChanges& changes, bool clear_env)
    : path(FindExecutable(command.empty() ? std::string() : command[0])),
      args(command),
      env(MergedEnvironment(changes, clear_env)) {
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
}

// Searches the PATH of the test process itself; a PATH set through ProcessOptions::env only
// reaches the child.
std::string FindExecutable(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  // The comparison includes the end so that an empty last element counts: "/bin:" tries /bin/name,
  // then ./name.
  while (pos <= dirs.size()) {
    size_t colon = dirs.find(':', pos);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string candidate = (colon > pos ? dirs.substr(pos, colon - pos) : ".") + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    pos = colon + 1;
  }
  return name;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult r;
  const Launch launch(argv, options.env, options.clear_env);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the new program. Otherwise the child would
  // hold the write end of its own standard input and never see its end.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return r;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    for (const int fd : in_pipe) close(fd);
    return r;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    for (const int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    return r;
  }
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // A group of its own lets a time-out reach the processes the child has started as well.
    setpgid(0, 0);
    dup2(in_pipe[0], 0);
    if (!options.stdout_path.empty()) {
      // There is no O_CREAT, so the file must exist already; otherwise the child ends with 123.
      const int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) _exit(123);
      dup2(fd, 1);
    } else {
      dup2(out_pipe[1], 1);
    }
    dup2(err_pipe[1], 2);
    ExecChild(launch, options);
  }
  // As long as the parent held the write ends, its reads would never see the end of the outputs.
  for (const int fd : {in_pipe[0], out_pipe[1], err_pipe[1]}) close(fd);
  if (pid < 0) {
    for (const int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) close(fd);
    return r;
  }

  // Standard input is fed while the outputs are read, so a child that writes
  // a lot before reading cannot deadlock with us.
  int fds_open[3] = {out_pipe[0], err_pipe[0], in_pipe[1]};
  // A text larger than the pipe's capacity goes out in pieces, with written as the offset, and a
  // full pipe must not hold up the reading.
  fcntl(fds_open[2], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (options.stdin_text.empty()) {
    close(fds_open[2]);
    fds_open[2] = -1;
  }
  std::optional<Clock::time_point> signalled;
  const auto deadline = start + options.timeout;
  int status = 0;
  rusage usage{};
  bool reaped = false;
  bool lost = false;
  while (!reaped) {
    if (!r.timed_out && Clock::now() >= deadline) {
      // The negative id addresses the group. The second call covers a child that has not got as
      // far as setpgid yet. The loop then goes on until the child is reaped.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      r.timed_out = true;
    }
    if (!signalled && !r.timed_out && options.send_signal_when && options.send_signal_when()) {
      signalled = Clock::now();
      // Sent once and to the child alone, not to its group.
      kill(pid, options.signal_number);
    }
    // The child is checked for about every 20 ms even while the pipes stay
    // open (a process it started may hold them); once they are closed, the
    // exit follows at once.
    const bool pipes_closed = fds_open[0] < 0 && fds_open[1] < 0 && fds_open[2] < 0;
    // poll skips negative descriptors and reports no events for them, so a closed stream can keep
    // its place in the array.
    pollfd fds[3] = {{fds_open[0], POLLIN, 0}, {fds_open[1], POLLIN, 0}, {fds_open[2], POLLOUT, 0}};
    if (poll(fds, 3, pipes_closed && !options.send_signal_when ? 1 : 20) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A pipe whose writers are gone may report POLLHUP without POLLIN; the read then returns 0
      // and closes our end.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buf[65536];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        Append(&r, i, buf, n);
      } else if (n == 0 || errno != EINTR) {
        close(fds_open[i]);
        fds_open[i] = -1;
      }
    }
    if (fds_open[2] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = WriteNoSigpipe(fds_open[2], options.stdin_text.data() + written,
                                       options.stdin_text.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // EAGAIN and EINTR leave the rest for the next round. Any other error, such as EPIPE, ends
      // the feeding, and closing after the last byte gives the child its end of input.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.stdin_text.size()) {
        close(fds_open[2]);
        fds_open[2] = -1;
      }
    }
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      reaped = true;
    } else if (done < 0 && errno != EINTR) {
      lost = true;  // reaped elsewhere: there is no status and nothing to kill
      break;
    }
  }
  if (!reaped && !lost) {
    // poll failed: the child must not outlive the run.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    pid_t done = -1;
    while ((done = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    reaped = done == pid;
  }
  const auto end = Clock::now();
  // What the child wrote before it ended is in the pipes now.
  for (int i = 0; i < 2; ++i) {
    if (fds_open[i] < 0) continue;
    // A process left behind may still hold the write end. Without blocking, the read stops with
    // EAGAIN once the pipe is empty instead of waiting for that process.
    fcntl(fds_open[i], F_SETFL, O_NONBLOCK);
    char buf[65536];
    ssize_t n = 0;
    while ((n = read(fds_open[i], buf, sizeof buf)) > 0) Append(&r, i, buf, n);
    close(fds_open[i]);
  }
  if (fds_open[2] >= 0) close(fds_open[2]);
  if (!reaped) return r;  // no status to report: exit_status stays -1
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

// Of the options, those for environment, directory, user and file size take effect here. When the
// pipe or the fork fails, pid_ stays -1 and started() is false.
BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  const Launch launch(argv, options.env, options.clear_env);
  int out_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Never outlive the test: if it dies, so does the child.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died between fork and prctl, no death signal would come; the changed parent id
    // shows that case.
    if (getppid() != parent) _exit(1);
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd >= 0) dup2(null_fd, 0);
    dup2(out_pipe[1], 1);
    ExecChild(launch, options);
  }
  close(out_pipe[1]);
  if (pid < 0) {
    close(out_pipe[0]);
    return;
  }
  pid_ = pid;
  out_fd_ = out_pipe[0];
}

BackgroundProcess::~BackgroundProcess() {
  Stop(SIGTERM, std::chrono::milliseconds(5000));
  if (out_fd_ >= 0) close(out_fd_);
}

std::optional<std::string> BackgroundProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // The buffer is searched before the descriptor is looked at, so lines read earlier are still
    // handed out after the output has ended. A read of "a\nb" returns a and keeps b for later.
    const size_t nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    if (out_fd_ < 0) return std::nullopt;
    // Computed anew in each round, so that output arriving in small pieces cannot stretch the
    // time-out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd pfd{out_fd_, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buf[4096];
    const ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(out_fd_);
      out_fd_ = -1;
      continue;
    }
    buffered_.append(buf, static_cast<size_t>(n));
  }
}

int BackgroundProcess::Stop(int signal_number, std::chrono::milliseconds grace, int* ended_by_signal) {
  // Once reaped, the process id may belong to another process, so it is never signalled again;
  // later calls return the stored result.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, signal_number);
    const auto deadline = Clock::now() + grace;
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (done == 0) {
      // SIGKILL cannot be caught or ignored, so the wait without a time limit can follow.
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    reaped_ = true;
    if (WIFEXITED(status)) {
      exit_status_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      end_signal_ = WTERMSIG(status);
    }
  }
  if (ended_by_signal != nullptr) *ended_by_signal = end_signal_;
  return exit_status_;
}

}  // namespace testsupport
