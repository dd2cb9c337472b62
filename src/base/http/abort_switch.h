// The stop switch of abort.h itself, shared by each system's form of the
// switch (abort_posix.cpp, abort_windows.cpp), which adds the object the
// transfer loops wait on. Internal to base/http.
#pragma once

#include <atomic>

namespace base::http {

// Lock-free, so a signal handler may set it.
extern std::atomic<bool> g_abort_requested;
static_assert(std::atomic<bool>::is_always_lock_free, "the abort switch must be usable from a signal handler");

}  // namespace base::http
