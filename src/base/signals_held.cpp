/*
 * Blocks four ending signals on the constructing thread and restores that thread's earlier mask on
 * destruction, if the block succeeded.
 */
#include "base/signals_held.h"

#include <pthread.h>

#include <initializer_list>

namespace base {

SignalsHeld::SignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, s);
  held_ = ::pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
}

SignalsHeld::~SignalsHeld() {
  if (held_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace base
