/*
 * Gives the time in milliseconds since the Unix epoch, from the system clock or a fixed instant
 * plus an adjustable offset, and formats such values as UTC text.
 */
#include "clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace emulator {

int64_t Clock::NowMillis() const {
  if (fixed_) return kFixedEpochMillis + offset_ms_;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + offset_ms_;
}

std::string FormatTimestamp(int64_t millis) {
  // 1585648800123 splits into 1585648800 seconds and a fraction of 123.
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis % 1000));
  return buf;
}

}  // namespace emulator
