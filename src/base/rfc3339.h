// Date-time texts of the RFC 3339 family: parsing with a fixed set of
// layouts, and formatting in a time's own offset or in the local zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace base::rfc3339 {

struct Time {
  int64_t unix_seconds = 0;  // seconds since 1970-01-01T00:00:00Z
  int32_t nanos = 0;         // 0..999999999
  int32_t offset_seconds = 0;  // zone offset east of UTC the time was written in
};

enum class Fraction { kNone, kAny, kExactly3, kExactly6 };
enum class Zone { kRequired, kNone, kZOnly };

struct Layout {
  Fraction fraction;
  Zone zone;
};

// Parses "YYYY-MM-DDTHH:MM:SS[.fraction][Z|±hh:mm]" by one layout. Impossible
// dates (month 13, February 30, ...) fail.
Result<Time> ParseLayout(std::string_view text, Layout layout);

// Formats in the time's own offset: three fraction digits, "Z" for a zero
// offset, else ±hh:mm.
std::string FormatMillis(const Time& t);

// Formats in the machine's local zone: seconds, the fraction in milliseconds
// only when non-zero (trailing zeros removed), and the ±hh:mm offset.
std::string FormatLocalHuman(const Time& t);

// Formats seconds precision in the local zone ("Z" for UTC).
std::string FormatLocalSeconds(int64_t unix_seconds);

// Days since the epoch for a civil date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);
// The civil date (year, month 1-12, day 1-31) of a count of days since the epoch.
void CivilFromDays(int64_t days, int64_t& y, unsigned& m, unsigned& d);

}  // namespace base::rfc3339
