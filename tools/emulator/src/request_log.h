// Every request the emulator received on the service and token paths, as
// it arrived, for tests to read back. Bounded: past kMaxEntries the oldest
// entries go, and `dropped` counts them.
#pragma once

#include <cstdint>
#include <deque>

#include <nlohmann/json.hpp>

#include "http_types.h"

namespace emulator {

class RequestLog {
 public:
  static constexpr size_t kMaxEntries = 10000;

  void Add(const HttpRequest& request);
  void Clear();
  nlohmann::ordered_json Json() const;

 private:
  struct Entry {
    uint64_t seq;
    HttpRequest request;
  };
  uint64_t next_seq_ = 1;
  uint64_t dropped_ = 0;
  std::deque<Entry> entries_;
};

}  // namespace emulator
