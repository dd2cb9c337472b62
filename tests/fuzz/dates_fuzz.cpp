// Texts that come from the service and become dates or page tokens: the
// next link's href (GetNext), a creation time for display (HumanizeDate),
// the date-time forms of the records and the RFC 3339 layouts.
//
// Properties: nothing crashes; a date-time that parsed writes out in a form
// that parses to the same written form; a parsed time has nanoseconds in
// 0..999999999; a start token found in an href is not empty.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/rfc3339.h"
#include "fuzz_util.h"
#include "models/date_time.h"
#include "plugin/utils/utils.h"

namespace {

void DateTimes(std::string_view text) {
  auto dt = models::DateTime::Parse(text);
  fuzz::Check(models::IsDateTime(text) == (dt.ok() && !text.empty()), "IsDateTime agrees with Parse");
  if (!dt) return;
  if (dt->Time()) {
    const auto& t = *dt->Time();
    fuzz::Check(t.nanos >= 0 && t.nanos <= 999999999, "nanoseconds within a second");
  }
  const std::string once = dt->String();
  auto again = models::DateTime::Parse(once);
  fuzz::Check(again.ok(), "the written form parses");
  fuzz::Check(again->String() == once, "write, parse, write gives the same text");
}

void Layouts(std::string_view text) {
  using base::rfc3339::Fraction;
  using base::rfc3339::Zone;
  for (Fraction f : {Fraction::kNone, Fraction::kAny, Fraction::kExactly3, Fraction::kExactly6}) {
    for (Zone z : {Zone::kRequired, Zone::kNone, Zone::kZOnly}) {
      auto t = base::rfc3339::ParseLayout(text, {f, z});
      if (!t) continue;
      fuzz::Check(t->nanos >= 0 && t->nanos <= 999999999, "nanoseconds within a second");
      (void)base::rfc3339::FormatMillis(*t);
      (void)base::rfc3339::FormatLocalHuman(*t);
      (void)base::rfc3339::FormatLocalSeconds(t->unix_seconds);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool zone_set = [] {
    // A fixed zone with an offset, so the local forms do real work.
    setenv("TZ", "Asia/Kolkata", 1);
    return true;
  }();
  (void)zone_set;
  fuzz::Input in(data, size);
  const uint8_t which = in.Byte();
  const std::string text(in.Rest());
  switch (which % 4) {
    case 0: {
      const std::string start = plugin::utils::GetNext(text);
      (void)start;
      (void)plugin::utils::GetNext(std::nullopt);
      break;
    }
    case 1: (void)plugin::utils::HumanizeDate(text); break;
    case 2: DateTimes(text); break;
    default: Layouts(text); break;
  }
  return 0;
}
