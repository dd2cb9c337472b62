// Holding off the signals that end a command-line program, for the few steps
// that must not be cut short: replacing a file that holds the login, or
// saving both halves of a renewed token pair.
#pragma once

#include <signal.h>

namespace base {

// For its lifetime, SIGINT, SIGTERM, SIGHUP and SIGQUIT are blocked on the
// calling thread; one that arrives meanwhile is delivered when it ends
// (Ctrl-C then takes effect a moment later, with the file complete). Scopes
// may nest: each restores the mask it found.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
  bool held_ = false;
};

}  // namespace base
