// The date-time type of the service's records (a gateway's created_at).
//
// Read forms, tried in this order, first match wins: RFC 3339 with six
// fraction digits, with three, with none, with any number (all with "Z" or
// an offset), then a date and time without zone, taken as UTC. The empty
// text is the Unix epoch. Written form: three fraction digits and "Z" or
// ±hh:mm in the time's own offset; an unset value is written as the zero
// date-time 0001-01-01T00:00:00.000Z.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_reader.h"
#include "base/json_writer.h"
#include "base/rfc3339.h"

namespace models {

class DateTime {
 public:
  DateTime() = default;  // unset
  explicit DateTime(const base::rfc3339::Time& t) : time_(t) {}

  // Parses one of the read forms. On failure the error is the parse error
  // of the last form tried.
  static base::Result<DateTime> Parse(std::string_view text);

  bool IsSet() const { return time_.has_value(); }
  const std::optional<base::rfc3339::Time>& Time() const { return time_; }

  // The written form.
  std::string String() const;

  void Encode(base::json::Writer& w) const { w.String(String()); }

  friend bool operator==(const DateTime& a, const DateTime& b);

 private:
  std::optional<base::rfc3339::Time> time_;
};

// Whether text is a date-time in one of the read forms (the empty text is
// not).
bool IsDateTime(std::string_view text);

}  // namespace models
