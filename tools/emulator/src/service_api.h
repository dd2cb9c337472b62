// The gateway service API under /v1: bearer-token check, version check and
// routing to the resource handlers.
#pragma once

#include "http_types.h"
#include "state.h"

namespace emulator {

// Handles every request under /v1/ (and answers 404 for other unknown paths).
HttpResponse HandleService(State& state, const HttpRequest& request);

}  // namespace emulator
