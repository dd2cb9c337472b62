// A child process run for the fault tests: like RunProcess, and besides
// its peak resident set size (wait4), its wall time, an optional limit on
// the size of the files it writes (RLIMIT_FSIZE, with SIGXFSZ ignored so
// that a write past it fails with EFBIG instead of killing the child), and
// a signal sent to it once a condition holds (Ctrl-C in the middle of a
// request).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"

namespace e2e {

struct MeasuredOptions {
  ProcessOptions process;                   // env, clear_env, stdin_text (small), cwd, timeout
  std::optional<rlim_t> file_size_limit;    // bytes
  std::function<bool()> send_signal_when;   // polled about every 20 ms while the child runs
  int signal_number = 2;                    // SIGINT
  // Run as this user and group (with no supplementary groups); for tests
  // that need file permissions to hold while the suite runs as root.
  std::optional<uid_t> uid;
};

struct MeasuredResult : ProcessResult {
  long max_rss_kib = 0;
  std::chrono::duration<double> wall{0};
  // From the signal to the child's end; nullopt when no signal was sent.
  std::optional<std::chrono::duration<double>> signal_to_exit;
};

MeasuredResult RunMeasured(const std::vector<std::string>& argv, const MeasuredOptions& options);

// True in a build with AddressSanitizer, where resident set sizes say
// nothing about the program.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

}  // namespace e2e
