// The local time of an instant, by the system's rules for the user's time
// zone (the TZ variable where the system honours it).
#pragma once

#include <cstdint>
#include <ctime>

namespace base {

// The broken-down local time of unix_seconds and its offset from UTC in
// seconds (east positive). False when the system cannot represent it; tm and
// offset are then untouched.
bool LocalTime(int64_t unix_seconds, std::tm& tm, int32_t& offset_seconds);

// The offset from UTC of local time at unix_seconds; 0 when unknown.
int32_t LocalOffset(int64_t unix_seconds);

}  // namespace base
