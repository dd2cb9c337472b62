/*
 * Converts a count of whole seconds from JSON, to JSON and to a clock time.
 */
#include "sdk/common/types/unix_time.h"

#include <algorithm>
#include <limits>

namespace sdk::types {

base::ErrorPtr UnixTime::Decode(const base::json::Value& v) {
  using T = base::json::Value::value_t;
  switch (v.type()) {
    case T::null: return nullptr;
    case T::number_integer: seconds_ = v.get<int64_t>(); return nullptr;
    case T::number_unsigned: {
      const auto u = v.get<uint64_t>();
      // A value above the signed maximum, such as 9223372036854775808, leaves the switch before
      // seconds_ changes and reaches the range error.
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) break;
      seconds_ = static_cast<int64_t>(u);
      return nullptr;
    }
    default: break;
  }
  // Fractions such as 1.5 get this message as well.
  if (v.is_number()) return base::MakeError("time value is not a whole number of seconds within range");
  return base::MakeError("cannot decode " + base::json::TypeName(v) + " as a time in whole seconds");
}

UnixTime::Clock::time_point UnixTime::Time() const {
  using std::chrono::seconds;
  // Seconds to the clock's finer unit would overflow beyond about 292 years
  // from 1970.
  constexpr int64_t kLatest = std::chrono::duration_cast<seconds>(Clock::duration::max()).count();
  // The cast truncates toward zero, so both limits still fit when converted back.
  constexpr int64_t kEarliest = std::chrono::duration_cast<seconds>(Clock::duration::min()).count();
  // Clamping has to come before the cast to the clock's unit, which is where the overflow would
  // happen.
  const int64_t s = std::clamp(seconds_, kEarliest, kLatest);
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(seconds(s)));
}

void UnixTime::Encode(base::json::Writer& w) const { w.Int(seconds_); }

}  // namespace sdk::types
