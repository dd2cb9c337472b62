// Waiting between two requests in a way the process's stop switch
// (abort.h) cuts short, like a transfer in flight.
#pragma once

#include <chrono>

namespace base::http {

// Waits for the given time, or less when RequestAbort() is called meanwhile
// (or was already); false then. Signals do not end the wait early unless
// their handler requests the abort.
bool SleepUnlessAborted(std::chrono::milliseconds wait);

}  // namespace base::http
