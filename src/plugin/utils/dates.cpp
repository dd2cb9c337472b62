
#include <cstdint>

#include "base/local_time.h"
#include "base/rfc3339.h"
#include "plugin/utils/utils.h"
#include "sdk/trace/printer.h"

namespace plugin::utils {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Writes n decimal digits of v, with leading zeros, at p; returns the end.
char* PutDigits(char* p, uint32_t v, int n) {
  for (int k = n - 1; k >= 0; --k) {
    p[k] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return p + n;
}

// The local display form of a UTC time (see HumanizeDate), written
// directly into out (room for HumanDate::kSize bytes); its size, or 0 when the
// local year has no four-digit form or the offset no two-digit hours, which
// the general formatter then handles.
size_t FormatLocal(const base::rfc3339::Time& t, char* out) {
  const int32_t off = base::LocalOffset(t.unix_seconds);
  const int64_t local = t.unix_seconds + off;
  int64_t days = local / kSecondsPerDay;
  int64_t secs = local % kSecondsPerDay;
  if (secs < 0) {
    secs += kSecondsPerDay;
    --days;
  }
  int64_t y;
  unsigned m, d;
  base::rfc3339::CivilFromDays(days, y, m, d);
  const int32_t abs_off = off < 0 ? -off : off;
  if (y < 0 || y > 9999 || abs_off / 3600 > 99) return 0;
  // yyyy-mm-ddThh:mm:ss.fff+hh:mm at most.
  static_assert(HumanDate::kSize >= 29);
  char* p = PutDigits(out, static_cast<uint32_t>(y), 4);
  *p++ = '-';
  p = PutDigits(p, m, 2);
  *p++ = '-';
  p = PutDigits(p, d, 2);
  *p++ = 'T';
  p = PutDigits(p, static_cast<uint32_t>(secs / 3600), 2);
  *p++ = ':';
  p = PutDigits(p, static_cast<uint32_t>((secs / 60) % 60), 2);
  *p++ = ':';
  p = PutDigits(p, static_cast<uint32_t>(secs % 60), 2);
  uint32_t millis = static_cast<uint32_t>(t.nanos / 1000000);
  if (millis != 0) {
    int digits = 3;
    while (millis % 10 == 0) {
      millis /= 10;
      --digits;
    }
    *p++ = '.';
    p = PutDigits(p, millis, digits);
  }
  *p++ = off < 0 ? '-' : '+';
  p = PutDigits(p, static_cast<uint32_t>(abs_off / 3600), 2);
  *p++ = ':';
  p = PutDigits(p, static_cast<uint32_t>((abs_off / 60) % 60), 2);
  return static_cast<size_t>(p - out);
}

}  // namespace

std::string HumanizeDate(const std::string& timestamp) {
  if (timestamp == "1970-01-01T00:00:00.000Z") return "-";
  auto t = base::rfc3339::ParseLayout(timestamp, {base::rfc3339::Fraction::kAny, base::rfc3339::Zone::kZOnly});
  if (!t.ok()) {
    sdk::trace::Logger()->Printf("returning as usual %s\n", t.error()->Message());
    return timestamp;
  }
  return base::rfc3339::FormatLocalHuman(t.value());
}

HumanDate::HumanDate(const models::DateTime& created) {
  // The written form of a time in UTC with a four-digit year reads back as
  // the same second and milliseconds, so such a time is shown without the
  // round trip through its text; every other time takes that route.
  static const int64_t kFirst = base::rfc3339::DaysFromCivil(0, 1, 1) * kSecondsPerDay;
  static const int64_t kEnd = base::rfc3339::DaysFromCivil(10000, 1, 1) * kSecondsPerDay;
  const auto& t = created.Time();
  if (t && t->offset_seconds == 0 && t->unix_seconds >= kFirst && t->unix_seconds < kEnd) {
    if (t->unix_seconds == 0 && t->nanos < 1000000) {
      buf_[0] = '-';
      size_ = 1;
      return;
    }
    size_ = FormatLocal(*t, buf_);
    if (size_ != 0) return;
  }
  other_ = HumanizeDate(created.String());
}

std::string HumanizeDate(const models::DateTime& created) { return std::string(HumanDate(created).view()); }

}  // namespace plugin::utils
