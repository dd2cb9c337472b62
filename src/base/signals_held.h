// Holding off the events that end a command-line program, for the few steps
// that must not be cut short: replacing a file that holds the login, or
// saving both halves of a renewed token pair.
//
// POSIX (signals_held_posix.cpp): for the scope's lifetime SIGINT, SIGTERM,
// SIGHUP and SIGQUIT are blocked on the calling thread; one that arrives
// meanwhile is delivered when the scope ends (Ctrl-C then takes effect a
// moment later, with the file complete). Each scope restores the mask it found.
//
// Windows (signals_held_windows.cpp): a console control handler records
// Ctrl-C, Ctrl-Break and the close, log-off and shut-down events while any
// scope is active and tells the system they are handled; when the last scope
// ends, a recorded event ends the process as the default handling would
// (exit status STATUS_CONTROL_C_EXIT). Windows gives a handler only a few
// seconds for a close event (about five) before it ends the process anyway,
// so a close can be deferred only that long; the handler waits for the last
// scope up to just under that limit.
//
// Scopes may nest, on any thread.
#pragma once

#include <memory>

namespace base {

class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  // What the system needs to undo the hold (POSIX: the previous signal mask).
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace base
