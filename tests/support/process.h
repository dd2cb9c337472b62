// Child processes for the tests, on POSIX systems. One runner for every
// suite: run a program to completion with a given argument list,
// environment, standard input and directory, capturing both output streams,
// the exit status, the wall time and the peak resident set size; optionally
// as another user, under a limit on the size of the files it writes, and
// with a signal sent once a condition holds. Besides: a program left running
// in the background whose standard output is read line by line, and the
// prepared argument and environment lists for a test that forks by itself
// (a pseudo-terminal, say).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Variables to set (a value) or remove (nullopt).
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// The environment a child gets: the current one (or none when clear is
// true) with the changes applied, as NAME=value entries sorted by name.
std::vector<std::string> MergedEnvironment(const EnvChanges& changes, bool clear = false);

struct ProcessOptions {
  // Applied on top of the current environment, or of an empty one when
  // clear_env is true.
  EnvChanges env;
  bool clear_env = false;
  std::string stdin_text;  // written while the outputs are read, then standard input is closed
  std::string cwd;         // empty: the current directory
  std::chrono::milliseconds timeout{30000};
  // Standard output goes to this file (for example /dev/full) instead of
  // being captured.
  std::string stdout_path;
  // Run as this user, with the group of the same number and no
  // supplementary groups: for tests whose file permissions must hold while
  // the suite runs as root.
  std::optional<uid_t> uid;
  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored so that a write past it
  // fails with EFBIG instead of killing the child.
  std::optional<rlim_t> file_size_limit;
  // Polled about every 20 ms while the child runs; once it returns true,
  // signal_number is sent to the child (Ctrl-C in the middle of a request).
  std::function<bool()> send_signal_when;
  int signal_number = 2;  // SIGINT
};

struct ProcessResult {
  int exit_status = -1;  // the exit code; -1 when the child died of a signal or never ran
  int signal = 0;        // the signal that ended the child, or 0
  bool timed_out = false;
  std::string out;
  std::string err;
  long max_rss_kib = 0;  // peak resident set size (wait4)
  std::chrono::duration<double> wall{0};
  // From the signal to the child's end; nullopt when no signal was sent.
  std::optional<std::chrono::duration<double>> signal_to_exit;
};

// argv[0] is a path, or a name looked up in PATH. The child runs in a
// process group of its own, which is killed on time-out. The result is
// complete once the child has ended: what it wrote before is read, whatever
// a process it left behind writes later is not waited for.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The full path of a program named without a slash, from PATH; the name
// unchanged when it has a slash or is not found.
std::string FindExecutable(const std::string& name);

// The argument and environment lists of a child, made before fork so that
// the child only makes async-signal-safe calls:
//   execve(launch.path.c_str(), launch.argv.data(), launch.envp.data()).
struct Launch {
  Launch(const std::vector<std::string>& command, const EnvChanges& env, bool clear_env = false);
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;

  std::string path;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// A child left running: standard output is a pipe read with ReadLine,
// standard error is inherited. It gets SIGTERM when the test process dies.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }

  // The next line of standard output without its line feed; nullopt on end
  // of output or time-out.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

  // Sends the signal, waits up to grace for the exit, then kills. Returns the
  // exit code, or -1 when the child ended by a signal. Idempotent.
  int Stop(int signal_number, std::chrono::milliseconds grace, int* ended_by_signal = nullptr);

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string buffered_;
  bool reaped_ = false;
  int exit_status_ = -1;
  int end_signal_ = 0;
};

// True in a build with AddressSanitizer, where resident set sizes say
// nothing about the program.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

}  // namespace testsupport
