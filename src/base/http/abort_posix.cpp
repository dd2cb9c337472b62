#include "base/http/abort.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "base/http/abort_switch.h"

namespace base::http {
namespace {

std::atomic<int> g_wake_write{-1};
std::atomic<int> g_wake_read{-1};

static_assert(std::atomic<int>::is_always_lock_free, "the abort switch must be usable from a signal handler");

void OnInterrupt(int) { RequestAbort(); }

}  // namespace

void RequestAbort() {
  const int saved_errno = errno;
  g_abort_requested.store(true);
  const int fd = g_wake_write.load();
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe already wakes every waiter; nothing else can go wrong here.
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}

AbortWaitable AbortWaitHandle() {
  static std::once_flag once;
  std::call_once(once, [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_wake_read.store(fds[0]);
    g_wake_write.store(fds[1]);
    // An abort that came before the pipe existed must still wake the first wait.
    if (g_abort_requested.load()) RequestAbort();
  });
  const int fd = g_wake_read.load();
  return fd >= 0 ? AbortWaitable{fd} : kNoAbortWaitable;
}

void ResetAbortWaitHandle() {
  const int fd = g_wake_read.load();
  if (fd < 0) return;
  char buf[64];
  while (!g_abort_requested.load() && ::read(fd, buf, sizeof buf) > 0) {
  }
}

bool InstallInterruptAbort() {
  AbortWaitHandle();
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_RESTART;
  return ::sigaction(SIGINT, &sa, nullptr) == 0;
}

}  // namespace base::http
