/*
 * Reduces LocalTime to its offset, with 0 for a failure.
 */
#include "base/local_time.h"

namespace base {

int32_t LocalOffset(int64_t unix_seconds) {
  std::tm tm{};
  int32_t offset = 0;
  return LocalTime(unix_seconds, tm, offset) ? offset : 0;
}

}  // namespace base
