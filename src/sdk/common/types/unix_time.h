// A point in time carried in JSON as a whole number of seconds since
// 1970-01-01 00:00:00 UTC (token expiry claims, token service answers).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/json_reader.h"
#include "base/json_writer.h"

namespace sdk::types {

class UnixTime {
 public:
  using Clock = std::chrono::system_clock;

  // The zero time, 0001-01-01 00:00:00 UTC, distinct from the epoch.
  UnixTime() = default;
  static UnixTime FromUnix(int64_t seconds) { return UnixTime(seconds); }

  bool IsZero() const { return seconds_ == kZeroSeconds; }
  int64_t Unix() const { return seconds_; }
  // The instant as a clock time; one outside the clock's range (the zero
  // time among them) gives the clock's earliest or latest instant.
  Clock::time_point Time() const;

  // Decodes a JSON value: a whole number within the 64-bit range. A number
  // with a fraction, a text or any other value fails and leaves the time as
  // it was. JSON null is accepted and changes nothing.
  base::ErrorPtr Decode(const base::json::Value& v);
  // Writes the whole seconds.
  void Encode(base::json::Writer& w) const;

  friend bool operator==(const UnixTime&, const UnixTime&) = default;

 private:
  static constexpr int64_t kZeroSeconds = -62135596800;
  explicit UnixTime(int64_t s) : seconds_(s) {}
  int64_t seconds_ = kZeroSeconds;
};

}  // namespace sdk::types
