// Process-wide stop switch for transfers in flight.
//
// RequestAbort() makes every transfer that is running end at once with an
// AbortedError, and every transfer started later fail the same way without
// connecting, until ClearAbort(). It only stores to a lock-free atomic and
// writes one byte to a pipe that the transfer loops wait on, so it is safe to
// call from a signal handler or from any thread.
//
// A program that wants Ctrl-C to end a request cleanly (and not by the default
// SIGINT disposition, which kills the process) calls InstallInterruptAbort()
// once: the first SIGINT then aborts the transfers and the program reports the
// AbortedError as it sees fit; the handler is one-shot, so a second Ctrl-C
// kills the process the default way.
#pragma once

namespace base::http {

// Async-signal-safe.
void RequestAbort();
// Async-signal-safe.
bool AbortRequested();
// Lets transfers run again. Not for signal handlers.
void ClearAbort();

// Installs a one-shot SIGINT handler that calls RequestAbort(). Returns false
// when the handler could not be installed.
bool InstallInterruptAbort();

// The read end of the wake-up pipe that RequestAbort() writes to, created on
// the first call (-1 if no pipe could be made). For the transfer loop.
int AbortWakeFd();
// Empties the wake-up pipe unless an abort is pending. For the transfer loop.
void DrainAbortWakeFd();

}  // namespace base::http
