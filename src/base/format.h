// printf-style formatting over a small set of value kinds.
//
// Directives: %s (text), %d (decimal integer), %v (default text form: an
// error's text, a list as "[a b c]"), %q (double-quoted with escapes, like
// Go's strconv.Quote), %T (the value's type name), %f and %.Nf (fixed point,
// rounded to N digits, e.g. %.0f), %% (a percent sign). A directive that does
// not fit its value, a missing value or surplus values are shown inline
// ("%!d(string=x)", "%!s(MISSING)", "%!(EXTRA int=1)"), never a crash.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"

namespace base {

// One formatting argument. Converts implicitly from the kinds it supports.
class Arg {
 public:
  using Value = std::variant<std::string, int64_t, uint64_t, double, bool, ErrorPtr, std::vector<std::string>>;

  Arg(const char* s) : v_(std::string(s ? s : "")) {}  // NOLINT: implicit by design
  Arg(std::string s) : v_(std::move(s)) {}             // NOLINT
  Arg(std::string_view s) : v_(std::string(s)) {}      // NOLINT
  Arg(bool b) : v_(b) {}                               // NOLINT
  Arg(double d) : v_(d) {}                             // NOLINT
  Arg(float f) : v_(static_cast<double>(f)) {}         // NOLINT
  Arg(ErrorPtr e) : v_(std::move(e)) {}                // NOLINT
  Arg(std::vector<std::string> l) : v_(std::move(l)) {}  // NOLINT
  template <class E>
    requires std::derived_from<E, Error>
  Arg(std::shared_ptr<const E> e) : v_(ErrorPtr(std::move(e))) {}  // NOLINT
  template <class E>
    requires std::derived_from<E, Error>
  Arg(std::shared_ptr<E> e) : v_(ErrorPtr(std::move(e))) {}  // NOLINT
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  Arg(I i) {  // NOLINT
    if constexpr (std::is_signed_v<I>) {
      v_ = static_cast<int64_t>(i);
    } else {
      v_ = static_cast<uint64_t>(i);
    }
  }

  // An argument whose %T shows the given type name instead of its kind's.
  static Arg Typed(Arg a, std::string type_name) {
    a.type_ = std::move(type_name);
    return a;
  }

  const Value& value() const { return v_; }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }
  // Type name for %T: "string", "int64", "uint64", "float64", "bool", "error",
  // "[]string" unless given through Typed.
  std::string TypeName() const;

 private:
  Value v_;
  std::string type_;
};

using ArgSpan = std::span<const Arg>;

// format filled with args.
std::string Format(std::string_view format, ArgSpan args);

template <class... A>
std::string Sprintf(std::string_view format, const A&... args) {
  const std::array<Arg, sizeof...(A)> list{Arg(args)...};
  return Format(format, ArgSpan(list));
}

// The default text form of one value (%v).
std::string ToText(const Arg& a);

// Values in their default form; a blank between two neighbours when neither is a text.
std::string Concat(ArgSpan args);
// Values in their default form, a blank between every two, and a line feed at the end.
std::string ConcatLine(ArgSpan args);

// s in double quotes; \a \b \f \n \r \t \v \\ \" escaped, other control and
// format characters as \xNN, \uNNNN or \UNNNNNNNN, invalid UTF-8 bytes as \xNN.
std::string Quote(std::string_view s);

}  // namespace base
