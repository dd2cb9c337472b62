/*
 * Blocks four ending signals for the object's life, on the thread that makes it.
 */
#include <pthread.h>
#include <signal.h>

#include <initializer_list>

#include "base/signals_held.h"

namespace base {

struct SignalsHeld::Saved {
  sigset_t previous;
};

SignalsHeld::SignalsHeld() : saved_(std::make_unique<Saved>()) {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, s);
  // With no mask saved, saved_ is emptied so the destructor restores nothing.
  if (::pthread_sigmask(SIG_BLOCK, &ending, &saved_->previous) != 0) saved_.reset();
}

SignalsHeld::~SignalsHeld() {
  if (saved_) ::pthread_sigmask(SIG_SETMASK, &saved_->previous, nullptr);
}

}  // namespace base
