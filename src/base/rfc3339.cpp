/*
 * Converts between date-time texts and a count of seconds by integer arithmetic on the Gregorian
 * calendar. ParseLayout checks fixed positions, then ranges, then the fraction and zone, and goes
 * through DaysFromCivil to a UTC count. The formatting functions go the other way: they add an
 * offset to the UTC count, so that Civil, through CivilFromDays, can split it as if it were UTC,
 * and then append that offset as text. The two day conversions are inverses and must be changed
 * together.
 */
#include "base/rfc3339.h"

#include <cstdio>

#include "base/local_time.h"

namespace base::rfc3339 {
namespace {

bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int64_t y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

ErrorPtr Bad(std::string_view text, const std::string& why) {
  return MakeError("parsing time \"" + std::string(text) + "\": " + why);
}

std::string Offset(int32_t offset, bool z_for_zero) {
  if (offset == 0 && z_for_zero) return "Z";
  char buf[16];
  const int32_t a = offset < 0 ? -offset : offset;
  // The sign comes from the offset itself, because -1800 / 3600 is 0 and would print without a
  // minus.
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 3600, (a / 60) % 60);
  return buf;
}

std::string Civil(int64_t local_seconds) {
  int64_t days = local_seconds / 86400;
  int64_t secs = local_seconds % 86400;
  // Division truncates toward zero, so times before 1970 need a floor: -1 gives day -1 and second
  // 86399, which is 1969-12-31T23:59:59.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(secs / 3600), static_cast<long long>((secs / 60) % 60),
                static_cast<long long>(secs % 60));
  return buf;
}

}  // namespace

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. For 1970-01-01 y becomes 1969, era
  // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

Result<Time> ParseLayout(std::string_view s, Layout layout) {
  int year, month, day, hour, minute, second;
  // The length test stands before s[4], and the single characters compared here all lie below
  // index 19.
  if (!Digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, month) || s[7] != '-' ||
      !Digits(s, 8, 2, day) || s[10] != 'T' || !Digits(s, 11, 2, hour) || s[13] != ':' ||
      !Digits(s, 14, 2, minute) || s[16] != ':' || !Digits(s, 17, 2, second)) {
    return Bad(s, "cannot parse as date-time");
  }
  if (month < 1 || month > 12) return Bad(s, "month out of range");
  // DaysIn indexes its table by month, so the month test must come first.
  if (day < 1 || day > DaysIn(year, month)) return Bad(s, "day out of range");
  if (hour > 23) return Bad(s, "hour out of range");
  if (minute > 59) return Bad(s, "minute out of range");
  // A leap second written as 60 is rejected too.
  if (second > 59) return Bad(s, "second out of range");
  size_t pos = 19;
  int32_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    if (layout.fraction == Fraction::kNone) return Bad(s, "extra text");
    size_t n = 0;
    ++pos;
    while (pos + n < s.size() && s[pos + n] >= '0' && s[pos + n] <= '9') ++n;
    if (n == 0 || n > 9) return Bad(s, "bad fraction");
    if (layout.fraction == Fraction::kExactly3 && n != 3) return Bad(s, "fraction must have 3 digits");
    if (layout.fraction == Fraction::kExactly6 && n != 6) return Bad(s, "fraction must have 6 digits");
    // Missing digits count as zeros: ".25" becomes 250000000.
    for (size_t i = 0; i < 9; ++i) nanos = nanos * 10 + (i < n ? s[pos + i] - '0' : 0);
    pos += n;
  } else if (layout.fraction == Fraction::kExactly3 || layout.fraction == Fraction::kExactly6) {
    return Bad(s, "missing fraction");
  }
  int32_t offset = 0;
  if (layout.zone == Zone::kNone) {
    if (pos != s.size()) return Bad(s, "extra text");
  } else {
    if (pos < s.size() && s[pos] == 'Z') {
      ++pos;
    } else if (layout.zone == Zone::kRequired && pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
      int oh, om;
      if (!Digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, om) ||
          oh > 23 || om > 59) {
        return Bad(s, "bad zone offset");
      }
      offset = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
      pos += 6;
    } else {
      return Bad(s, "missing zone");
    }
    if (pos != s.size()) return Bad(s, "extra text");
  }
  Time t;
  // A zone east of UTC is ahead, so the offset is subtracted: 12:00:00-05:30 has offset -19800 and
  // becomes 17:30:00 UTC.
  t.unix_seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                   hour * 3600 + minute * 60 + second - offset;
  t.nanos = nanos;
  t.offset_seconds = offset;
  return t;
}

std::string FormatMillis(const Time& t) {
  char frac[8];
  std::snprintf(frac, sizeof frac, ".%03d", t.nanos / 1000000);
  return Civil(t.unix_seconds + t.offset_seconds) + frac + Offset(t.offset_seconds, true);
}

std::string FormatLocalHuman(const Time& t) {
  const int32_t off = LocalOffset(t.unix_seconds);
  std::string out = Civil(t.unix_seconds + off);
  const int millis = t.nanos / 1000000;
  // A non-zero value keeps at least one digit, so the trimming stops before the point: 250 gives
  // ".25".
  if (millis != 0) {
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%03d", millis);
    std::string f = frac;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return out + Offset(off, false);
}

std::string FormatLocalSeconds(int64_t unix_seconds) {
  const int32_t off = LocalOffset(unix_seconds);
  return Civil(unix_seconds + off) + Offset(off, true);
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections remove the leap days before dividing by 365: doe 135080 gives (135080 - 92 + 3
  // - 0) / 365, so yoe is 369.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace base::rfc3339
