// The control API for tests under /_emulator/: reset, settings, users,
// tokens, clock, seeding, faults and the request log. Needs no token.
#pragma once

#include <functional>

#include "http_types.h"
#include "state.h"

namespace emulator {

// release_stalls wakes every request held by a stall fault (called on reset
// and when the faults are cleared).
HttpResponse HandleControl(State& state, const HttpRequest& request, const std::function<void()>& release_stalls);

}  // namespace emulator
