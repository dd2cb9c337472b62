// ox_alternate: runs two or more programs in turn, run by run (A B C A B C
// ...), so that every program sees the same machine load, and prints for each
// the median wall time and the median CPU time (user + system, of the child
// as reported by wait4) in milliseconds, one line per program in the order
// given:
//
//   ox_alternate [--warmup N] [--runs N] 'COMMAND' 'COMMAND'...
//
// A COMMAND is split at spaces (no quoting); leading NAME=VALUE words set
// that program's environment on top of this one's. The programs run with
// standard input and output on /dev/null (standard error is kept). A run that
// fails (exits other than 0 or is killed) stops the measurement: exit 1.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Program {
  std::string text;
  std::vector<std::string> words;
  std::vector<std::string> environment;
  std::vector<double> wall_ms;
  std::vector<double> cpu_ms;
};

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

Program Parse(const std::string& text) {
  Program program;
  program.text = text;
  std::vector<std::string> words = SplitWords(text);
  std::vector<std::string> overrides;
  std::size_t first = 0;
  while (first < words.size() && words[first].find('=') != std::string::npos &&
         words[first].front() != '=' && words[first].front() != '/') {
    overrides.push_back(words[first]);
    ++first;
  }
  program.words.assign(words.begin() + static_cast<std::ptrdiff_t>(first), words.end());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string current = *entry;
    std::string name = current.substr(0, current.find('='));
    bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
      return o.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (!replaced) program.environment.push_back(std::move(current));
  }
  program.environment.insert(program.environment.end(), overrides.begin(), overrides.end());
  return program;
}

double Milliseconds(const timespec& from, const timespec& to) {
  return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 +
         static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
}

double Milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// One run; false when the program could not start or did not succeed.
bool Run(Program& program, bool keep) {
  std::vector<char*> argv;
  for (std::string& word : program.words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : program.environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "ox_alternate: cannot start %s: %s\n", argv[0], std::strerror(spawned));
    return false;
  }
  int status = 0;
  rusage usage{};
  pid_t waited = 0;
  do {
    waited = wait4(pid, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "ox_alternate: '%s' failed (status %d)\n", program.text.c_str(), status);
    return false;
  }
  if (keep) {
    program.wall_ms.push_back(Milliseconds(start, end));
    program.cpu_ms.push_back(Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime));
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Usage() {
  std::fprintf(stderr, "usage: ox_alternate [--warmup N] [--runs N] 'COMMAND' 'COMMAND'...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int warmup = 3;
  int runs = 10;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--warmup" || arg == "--runs") && i + 1 < argc) {
      int value = std::atoi(argv[++i]);
      if (value < 0 || (arg == "--runs" && value < 1)) return Usage();
      (arg == "--warmup" ? warmup : runs) = value;
    } else {
      programs.push_back(Parse(arg));
      if (programs.back().words.empty()) return Usage();
    }
  }
  if (programs.empty()) return Usage();

  for (int r = 0; r < warmup + runs; ++r) {
    for (Program& program : programs) {
      if (!Run(program, r >= warmup)) return 1;
    }
  }
  for (const Program& program : programs) {
    std::printf("%.4f %.4f\n", Median(program.wall_ms), Median(program.cpu_ms));
  }
  return 0;
}
