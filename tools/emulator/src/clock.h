// The emulator's clock: the system clock, or in deterministic mode a fixed
// instant; either can be moved forward by the control API.
#pragma once

#include <cstdint>
#include <string>

namespace emulator {

// 2020-03-31T10:00:00.000Z, the instant of the deterministic clock.
inline constexpr int64_t kFixedEpochMillis = 1585648800000;

class Clock {
 public:
  explicit Clock(bool fixed) : fixed_(fixed) {}

  int64_t NowMillis() const;
  int64_t NowSeconds() const { return NowMillis() / 1000; }

  void Advance(int64_t seconds) { offset_ms_ += seconds * 1000; }
  void Reset() { offset_ms_ = 0; }

 private:
  bool fixed_;
  int64_t offset_ms_ = 0;
};

// RFC 3339 in UTC with three fractional digits: 2020-03-31T10:00:00.000Z.
std::string FormatTimestamp(int64_t millis);

}  // namespace emulator
