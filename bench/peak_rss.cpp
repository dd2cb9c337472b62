// peak_rss COMMAND [ARGS...]: runs the command (standard output discarded)
// and prints its peak resident set size in KiB, as the kernel counted it
// (getrusage of the waited child, ru_maxrss). Exits 1 when the command could
// not run or did not exit 0.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: peak_rss COMMAND [ARGS...]\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::perror("wait4");
    return 1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "peak_rss: %s did not exit 0 (status %d)\n", argv[1], status);
    return 1;
  }
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}
