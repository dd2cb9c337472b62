// Everything the emulator knows, guarded by one mutex held by the server
// while a request is handled.
#pragma once

#include <cstdint>
#include <string>

#include "clock.h"
#include "faults.h"
#include "identity.h"
#include "ids.h"
#include "request_log.h"
#include "store.h"

namespace emulator {

struct Settings {
  int64_t page_size = 50;
  int64_t token_lifetime = 3600;  // seconds
  std::string client_id = "sk";
  std::string client_secret = "sk";
  // false: a refresh answers a new access token only, without
  // "refresh_token", and the refresh token stays valid.
  bool rotate_refresh_tokens = true;
};

struct State {
  State(bool deterministic, Settings initial_settings)
      : initial(std::move(initial_settings)), settings(initial), clock(deterministic), ids(deterministic) {
    Reset();
  }

  // Back to the state at start: seeded users and locations, no gateways,
  // no tokens, no faults, an empty request log, the start-up settings, the
  // clock and the id sequences restarted.
  void Reset() {
    settings = initial;
    clock.Reset();
    ids.Reset();
    identity.Seed();
    store.Seed();
    faults.Clear();
    log.Clear();
  }

  std::string NextTrace() { return ids.Next(IdKind::kTrace); }

  Settings initial;
  Settings settings;
  Clock clock;
  IdSource ids;
  Identity identity;
  Store store;
  FaultQueue faults;
  RequestLog log;
  std::string base_url;
};

}  // namespace emulator
