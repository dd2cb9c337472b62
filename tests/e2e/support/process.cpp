/*
 * Starts child processes for tests, either run to completion or left running in the background.
 * Both ways share Launch, which prepares arguments and environment before the fork, and ExecChild,
 * which replaces the child with the program. RunProcess feeds standard input and collects both
 * outputs in one poll loop, then reaps the child. BackgroundProcess keeps the pid and the read end
 * of standard output: ReadLine takes lines from it, and Stop ends and reaps the child once and
 * remembers the result for later calls.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Everything the child needs, prepared before fork so that the child only
// makes async-signal-safe calls.
struct Launch {
  std::string path;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;

  Launch(const std::vector<std::string>& command, const ProcessOptions& options)
      : path(FindExecutable(command.empty() ? std::string() : command[0])), args(command) {
    std::map<std::string, std::string> vars;
    if (!options.clear_env) {
      for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        // The split is at the first '=', so A=b=c gives the name A and the value b=c. Entries
        // without '=' are dropped.
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
      }
    }
    for (const auto& [k, v] : options.env) {
      if (v) {
        vars[k] = *v;
      } else {
        vars.erase(k);
      }
    }
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    // argv and envp only borrow the text of args and env, so they are filled once those vectors
    // have stopped growing.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

[[noreturn]] void ExecChild(const Launch& launch, const std::string& cwd) {
  // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
  // otherwise run or be written a second time. 126 stands for a failed chdir, 127 for a failed
  // exec.
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  execve(launch.path.c_str(), launch.argv.data(), launch.envp.data());
  _exit(127);
}

void Reap(pid_t pid, ProcessResult* r) {
  int status = 0;
  // A signal handled in this process can interrupt the wait; giving up then would leave the child
  // unreaped and its status unknown.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    r->exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r->signal = WTERMSIG(status);
  }
}

}  // namespace

std::string FindExecutable(const std::string& name) {
  // A name with a slash is a path already and is not searched for.
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  // The test is <= so that an empty last entry is visited too. An empty entry means the current
  // directory: "/bin:" tries /bin/name, then ./name.
  while (pos <= dirs.size()) {
    size_t colon = dirs.find(':', pos);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string candidate = (colon > pos ? dirs.substr(pos, colon - pos) : ".") + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    pos = colon + 1;
  }
  // execve does no PATH search of its own, so a name not found here normally ends as exit status
  // 127.
  return name;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult r;
  const Launch launch(argv, options);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return r;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return r;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    for (const int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    return r;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leads its own group, which lets a timeout kill it together with what it has
    // started.
    setpgid(0, 0);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    ExecChild(launch, options.cwd);
  }
  // The parent gives up the child's ends at once; holding the write ends would keep the outputs
  // from ever reaching end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {
    for (const int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) close(fd);
    return r;
  }

  // Standard input is fed while the outputs are read, so a child that writes
  // a lot before reading cannot deadlock with us.
  int in_fd = in_pipe[1];
  // A blocking write to a full pipe would stop this loop from reading, which is the deadlock the
  // loop is there to avoid.
  fcntl(in_fd, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (options.stdin_text.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  const auto deadline = Clock::now() + options.timeout;
  // The end of both outputs ends the loop, not the exit of the child. A descendant that keeps one
  // open holds it here until the deadline.
  while (out_fd >= 0 || err_fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      // The negative pid addresses the whole group. The second kill is for a child that has not
      // yet made its group.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      r.timed_out = true;
      break;
    }
    // A descriptor of -1 is skipped by poll, so the three slots keep their meaning as pipes close.
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up is read like data, because bytes may remain in the pipe after the writer has
      // gone. Only a read of 0 or an error closes it.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buf[65536];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        (i == 0 ? out_fd : err_fd) = -1;
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      // A write may take only part of the text. If the first takes 65536 of 100000 bytes, the next
      // offers the remaining 34464.
      const ssize_t n = write(in_fd, options.stdin_text.data() + written, options.stdin_text.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.stdin_text.size()) {
        // Closing the pipe is what tells the child that its input is complete.
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  for (const int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) close(fd);
  }
  Reap(pid, &r);
  return r;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  const Launch launch(argv, options);
  int out_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Never outlive the test: if it dies, so does the child.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal will come. The changed parent
    // pid shows that case.
    if (getppid() != parent) _exit(1);
    // Reads from standard input end at once. Standard error is not redirected, so the child writes
    // to the test's own.
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd >= 0) dup2(null_fd, 0);
    dup2(out_pipe[1], 1);
    ExecChild(launch, options.cwd);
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
  // Stopping comes before closing the pipe, so the child does not lose its reader while it shuts
  // down.
  Stop(SIGTERM, std::chrono::milliseconds(5000));
  if (out_fd_ >= 0) close(out_fd_);
}

std::optional<std::string> BackgroundProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // The buffer is searched before any read, since one read can bring several lines: after
    // "a\nb\n" this call returns a and the next returns b without touching the pipe.
    const size_t nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    if (out_fd_ < 0) return std::nullopt;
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
      // The next round finds no newline and a closed pipe and returns nullopt. Text after the last
      // newline stays in buffered_ and is not returned as a line.
      out_fd_ = -1;
      continue;
    }
    buffered_.append(buf, static_cast<size_t>(n));
  }
}

int BackgroundProcess::Stop(int signal_number, std::chrono::milliseconds grace, int* ended_by_signal) {
  // Once the child is reaped its pid may be given to another process, so reaped_ keeps a later
  // call from signalling it. Such a call just returns the stored result.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, signal_number);
    const auto deadline = Clock::now() + grace;
    int status = 0;
    pid_t done = 0;
    // waitpid returns 0 while the child still runs, so this polls every 2 ms until it exits or the
    // grace period is over.
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Still running after the grace period. SIGKILL cannot be caught or ignored, so the wait that
    // follows may block.
    if (done == 0) {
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

}  // namespace e2e
