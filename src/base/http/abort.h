// Process-wide stop switch for transfers in flight.
//
// RequestAbort() makes every transfer that is running end at once with an
// AbortedError, and every transfer started later fail the same way without
// connecting, until ClearAbort(). It only stores to a lock-free atomic and
// signals the object the transfer loops wait on (on POSIX one byte written to
// a pipe, on Windows a manual-reset event set), so it is safe to call from a
// signal handler, a console control handler or any thread.
//
// A program that wants Ctrl-C to end a request cleanly (and not by the default
// disposition, which kills the process) calls InstallInterruptAbort() once:
// the first SIGINT (on Windows: Ctrl-C or Ctrl-Break) then aborts the
// transfers and the program reports the AbortedError as it sees fit; the
// handler is one-shot, so a second Ctrl-C kills the process the default way.
#pragma once

#include <cstdint>

namespace base::http {

// Async-signal-safe.
void RequestAbort();
// Async-signal-safe.
bool AbortRequested();
// Lets transfers run again. Not for signal handlers.
void ClearAbort();

// Installs a one-shot interrupt handler that calls RequestAbort(): SIGINT on
// POSIX, Ctrl-C and Ctrl-Break through SetConsoleCtrlHandler on Windows.
// Returns false when the handler could not be installed.
bool InstallInterruptAbort();

// For the transfer loops and SleepUnlessAborted: the object RequestAbort()
// signals, as the system's own waitable handle in an integer: on POSIX the
// read end of a non-blocking pipe (a file descriptor), on Windows a
// manual-reset event (a HANDLE). Created on the first call; kNoAbortWaitable
// when none could be made (the loops then look at AbortRequested() now and
// then).
using AbortWaitable = std::intptr_t;
inline constexpr AbortWaitable kNoAbortWaitable = -1;
AbortWaitable AbortWaitHandle();
// Re-arms the waitable after a wake-up, unless an abort is pending (POSIX:
// empties the pipe; Windows: resets the event).
void ResetAbortWaitHandle();

}  // namespace base::http
