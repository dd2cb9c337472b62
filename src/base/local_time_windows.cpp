#include <time.h>

#include "base/local_time.h"

namespace base {

bool LocalTime(int64_t unix_seconds, std::tm& tm, int32_t& offset_seconds) {
  const auto t = static_cast<time_t>(unix_seconds);
  std::tm local{};
  if (::localtime_s(&local, &t) != 0) return false;
  // The C run-time has no tm_gmtoff: the offset is the local wall-clock time
  // read as UTC, less the instant (daylight saving time included).
  std::tm copy = local;
  const time_t as_utc = ::_mkgmtime(&copy);
  if (as_utc == static_cast<time_t>(-1)) return false;
  tm = local;
  offset_seconds = static_cast<int32_t>(as_utc - t);
  return true;
}

}  // namespace base
