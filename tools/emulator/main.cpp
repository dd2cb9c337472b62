// ox-emulator: a loopback stand-in for the Ostrel Gateway service and the
// IAM token service, for tests, benchmarks and demos. See README.md.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
#include "server.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = emulator::ParseCommandLine(args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "ox-emulator: %s\n%s", problem->c_str(), emulator::kUsage);
    return 2;
  }
  const auto& cl = std::get<emulator::CommandLine>(parsed);
  if (cl.help) {
    std::fputs(emulator::kUsage, stdout);
    return 0;
  }

  // Writes to a peer that has gone must fail, not kill the process; and the
  // stop signals are taken by sigwait below, so every thread blocks them.
  signal(SIGPIPE, SIG_IGN);
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  emulator::Server server(cl.server);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "ox-emulator: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", server.base_url().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  server.Stop();
  return 0;
}
