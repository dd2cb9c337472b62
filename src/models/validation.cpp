/*
 * Runs the checks behind the models' Validate methods and builds their errors. A check on a value
 * returns null when it passes, otherwise an error whose text starts with the field's name and
 * place. Failures collects such errors, and Result wraps them in a CompositeError whose message
 * puts each on a new line. Pattern checks share a mutex-guarded cache of compiled expressions.
 */
#include "models/validation.h"

#include <re2/re2.h>

#include <map>
#include <memory>
#include <mutex>

#include "base/format.h"
#include "models/date_time.h"

namespace models {

std::string CompositeError::Message() const {
  std::string out = "validation failure list";
  if (errors_.empty()) return out;
  out += ':';
  for (const auto& e : errors_) {
    out += '\n';
    out += e->Message();
  }
  return out;
}

base::ErrorPtr Failures::Result() const {
  if (errors_.empty()) return nullptr;
  return base::Make<CompositeError>(errors_);
}

namespace validate {
namespace {

base::ErrorPtr Fail(std::string text) { return base::Make<ValidationError>(std::move(text)); }

std::string Head(std::string_view name, std::string_view in) {
  return std::string(name) + " in " + std::string(in);
}

// Compiled patterns, kept for the life of the process. The patterns are
// ASCII only; Latin-1 mode lets every byte of the value count as one
// character, so a value that is not valid UTF-8 is still matched byte by
// byte instead of never matching.
const RE2& Compiled(std::string_view pattern) {
  static std::mutex mu;
  // The transparent comparator std::less<> lets find take a string_view without building a string
  // for each lookup.
  static std::map<std::string, std::unique_ptr<RE2>, std::less<>> cache;
  // Held across lookup and insertion, so two threads cannot change the map at once. The returned
  // reference outlives the lock because entries are never erased and each RE2 stays put behind its
  // pointer.
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    it = cache.emplace(std::string(pattern), std::make_unique<RE2>(std::string(pattern), options)).first;
  }
  return *it->second;
}

}  // namespace

bool Matches(std::string_view value, std::string_view pattern) {
  const RE2& re = Compiled(pattern);
  // PartialMatch accepts a match anywhere in the value, so a pattern needs its own ^ and $ to
  // cover all of it. A pattern that does not compile fails every value.
  return re.ok() && RE2::PartialMatch(value, re);
}

base::ErrorPtr Required(std::string_view name, std::string_view in) {
  return Fail(Head(name, in) + " is required");
}

base::ErrorPtr Enum(std::string_view name, std::string_view in, std::string_view value,
                    const std::vector<std::string_view>& allowed) {
  for (const auto a : allowed) {
    if (a == value) return nullptr;
  }
  // Allowed values are joined by spaces: field, parameter and header appear as [field parameter
  // header].
  std::string list = "[";
  for (size_t i = 0; i < allowed.size(); ++i) {
    if (i > 0) list += ' ';
    list += allowed[i];
  }
  return Fail(Head(name, in) + " should be one of " + list + "]");
}

base::ErrorPtr Pattern(std::string_view name, std::string_view in, std::string_view value,
                       std::string_view pattern) {
  if (Matches(value, pattern)) return nullptr;
  return Fail(Head(name, in) + " should match '" + std::string(pattern) + "'");
}

base::ErrorPtr DateTimeFormat(std::string_view name, std::string_view in, std::string_view value) {
  if (IsDateTime(value)) return nullptr;
  return Fail(Head(name, in) + " must be of type date-time: " + base::Quote(value));
}

base::ErrorPtr MinimumInt(std::string_view name, std::string_view in, int64_t value, int64_t min) {
  // The bound is inclusive: with min 2, the value 2 passes and 1 fails.
  if (value >= min) return nullptr;
  return Fail(Head(name, in) + " should be greater than or equal to " + std::to_string(min));
}

base::ErrorPtr MaximumInt(std::string_view name, std::string_view in, int64_t value, int64_t max) {
  if (value <= max) return nullptr;
  return Fail(Head(name, in) + " should be less than or equal to " + std::to_string(max));
}

}  // namespace validate
}  // namespace models
