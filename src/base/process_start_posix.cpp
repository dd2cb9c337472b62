#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/process_start.h"

namespace base {
namespace {

// Descriptors 0 to 2, taken before anything opens a file or a socket. Had
// the caller closed one, the next descriptor opened would take its number
// (a configuration file, libcurl's wake-up socket), and what the program
// writes to standard output would go there. Each is held by /dev/null open
// the other way round, so that reading or writing it still fails as on a
// closed stream.
void HoldStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

void PrepareProcess() {
  const struct rlimit no_core {0, 0};
  (void)::setrlimit(RLIMIT_CORE, &no_core);
  HoldStandardDescriptors();
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace base
