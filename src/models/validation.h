// Validation of the service's records: single-field failures with fixed
// texts, and the composite "validation failure list" that a record's
// Validate returns when at least one rule fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace models {

// One failed rule of one field.
class ValidationError : public base::Error {
 public:
  explicit ValidationError(std::string text) : text_(std::move(text)) {}
  std::string Message() const override { return text_; }

 private:
  std::string text_;
};

// Every failure of one record. Its text is "validation failure list:" and
// then each failure's text, one per line. A nested record's composite is
// kept as one entry, unchanged.
class CompositeError : public base::Error {
 public:
  explicit CompositeError(std::vector<base::ErrorPtr> errors) : errors_(std::move(errors)) {}
  std::string Message() const override;
  const std::vector<base::ErrorPtr>& Errors() const { return errors_; }

 private:
  std::vector<base::ErrorPtr> errors_;
};

// Collects the failures of one record in the order its rules run.
class Failures {
 public:
  void Add(base::ErrorPtr err) {
    if (err) errors_.push_back(std::move(err));
  }
  // Null when nothing failed, else a CompositeError.
  base::ErrorPtr Result() const;

 private:
  std::vector<base::ErrorPtr> errors_;
};

namespace validate {

// Every check below returns null when the rule holds, else the failure with
// the name (the field's path) and the location (always "body" for us).

// "%s in %s is required"
base::ErrorPtr Required(std::string_view name, std::string_view in);

// "%s in %s should be one of %v": the list as [a b c].
base::ErrorPtr Enum(std::string_view name, std::string_view in, std::string_view value,
                    const std::vector<std::string_view>& allowed);

// "%s in %s should match '%s'". pattern must be one of the Pattern* below
// (compiled once).
base::ErrorPtr Pattern(std::string_view name, std::string_view in, std::string_view value,
                       std::string_view pattern);

// "%s in %s must be of type %s: %q" for the format date-time.
base::ErrorPtr DateTimeFormat(std::string_view name, std::string_view in, std::string_view value);

// "%s in %s should be greater than or equal to %v"
base::ErrorPtr MinimumInt(std::string_view name, std::string_view in, int64_t value, int64_t min);
// "%s in %s should be less than or equal to %v"
base::ErrorPtr MaximumInt(std::string_view name, std::string_view in, int64_t value, int64_t max);

// Whether value matches pattern (RE2 syntax, searched, not anchored unless
// the pattern anchors itself).
bool Matches(std::string_view value, std::string_view pattern);

}  // namespace validate

// The patterns the service's records use.
inline constexpr std::string_view kPatternURL = R"(^http(s)?:\/\/([^\/?#]*)([^?#]*)(\?([^#]*))?(#(.*))?$)";
inline constexpr std::string_view kPatternTrace = "^[-0-9a-zA-Z_]+$";
inline constexpr std::string_view kPatternErrorCode = "^[a-z]+(_[a-z]+)*$";
inline constexpr std::string_view kPatternUUID =
    "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$";

inline constexpr std::string_view kInBody = "body";

}  // namespace models
