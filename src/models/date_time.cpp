#include "models/date_time.h"

namespace models {
namespace {

using base::rfc3339::Fraction;
using base::rfc3339::Layout;
using base::rfc3339::Zone;

constexpr Layout kReadLayouts[] = {
    {Fraction::kExactly6, Zone::kRequired}, {Fraction::kExactly3, Zone::kRequired},
    {Fraction::kNone, Zone::kRequired},     {Fraction::kAny, Zone::kRequired},
    {Fraction::kAny, Zone::kNone},  // no zone: UTC
};

constexpr std::string_view kZeroDateTime = "0001-01-01T00:00:00.000Z";

}  // namespace

base::Result<DateTime> DateTime::Parse(std::string_view text) {
  if (text.empty()) return DateTime(base::rfc3339::Time{});
  // The forms differ only in what they accept, not in what they read, and
  // the last zoned form accepts all the others: one try decides every text
  // with a zone. The others go through the forms in order, for the error.
  if (auto t = base::rfc3339::ParseLayout(text, kReadLayouts[3])) return DateTime(t.value());
  base::ErrorPtr last;
  for (const Layout& layout : kReadLayouts) {
    auto t = base::rfc3339::ParseLayout(text, layout);
    if (t) return DateTime(t.value());
    last = t.error();
  }
  return last;
}

std::string DateTime::String() const {
  if (!time_) return std::string(kZeroDateTime);
  return base::rfc3339::FormatMillis(*time_);
}

bool operator==(const DateTime& a, const DateTime& b) {
  if (a.time_.has_value() != b.time_.has_value()) return false;
  if (!a.time_) return true;
  return a.time_->unix_seconds == b.time_->unix_seconds && a.time_->nanos == b.time_->nanos &&
         a.time_->offset_seconds == b.time_->offset_seconds;
}

bool IsDateTime(std::string_view text) { return !text.empty() && DateTime::Parse(text).ok(); }

}  // namespace models
