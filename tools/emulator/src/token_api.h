// The token service: POST /identity/token with a form body and HTTP Basic
// client credentials. Grants: apikey (log in with an API key) and
// refresh_token (rotate a refresh token into a new pair).
#pragma once

#include "http_types.h"
#include "state.h"

namespace emulator {

// Handles every request under /identity/.
HttpResponse HandleToken(State& state, const HttpRequest& request);

}  // namespace emulator
