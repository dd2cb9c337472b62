/*
 * Converts with localtime_r and takes the offset from tm_gmtoff; the outputs are written only
 * after it succeeds.
 */
#include <time.h>

#include "base/local_time.h"

namespace base {

bool LocalTime(int64_t unix_seconds, std::tm& tm, int32_t& offset_seconds) {
  const auto t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  if (::localtime_r(&t, &local) == nullptr) return false;
  tm = local;
  offset_seconds = static_cast<int32_t>(local.tm_gmtoff);
  return true;
}

}  // namespace base
