// Child processes for end-to-end tests: run one to completion with a given
// argument list, environment and standard input, capturing both output
// streams and the exit status; or start one in the background and read its
// standard output line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ProcessOptions {
  // Variables to set (a value) or remove (nullopt), on top of the current
  // environment, or of an empty one when clear_env is true.
  std::map<std::string, std::optional<std::string>> env;
  bool clear_env = false;
  std::string stdin_text;  // written, then standard input is closed
  std::string cwd;         // empty: the current directory
  std::chrono::milliseconds timeout{30000};
};

struct ProcessResult {
  int exit_status = -1;  // the exit code; -1 when the child died of a signal
  int signal = 0;        // the signal that ended the child, or 0
  bool timed_out = false;
  std::string out;
  std::string err;
};

// argv[0] is a path, or a name looked up in PATH. The child runs in a
// process group of its own, which is killed on time-out.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The full path of a program named without a slash, from PATH; the name
// unchanged when it has a slash or is not found.
std::string FindExecutable(const std::string& name);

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

}  // namespace e2e
