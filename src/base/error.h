// Errors are values: a small polymorphic error type, recognised by its
// dynamic type (like a Go error's concrete type), and a Result<T> that holds
// either a value or an error.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace base {

class Error {
 public:
  virtual ~Error() = default;
  // The error's text, as a user reads it.
  virtual std::string Message() const = 0;
};

// Shared, immutable error. A null pointer means "no error".
using ErrorPtr = std::shared_ptr<const Error>;

// A plain error carrying only its text.
class SimpleError : public Error {
 public:
  explicit SimpleError(std::string text) : text_(std::move(text)) {}
  std::string Message() const override { return text_; }

 private:
  std::string text_;
};

// Errors that mean an operation ran out of time derive from this kind, so
// callers can recognise a time-out whatever layer reported it. Error is a
// virtual base here so that a layer's own error family can add this kind
// (base::http::TimeoutError is both a TransportError and a TimeoutError).
class TimeoutError : public virtual Error {};

[[nodiscard]] inline ErrorPtr MakeError(std::string text) { return std::make_shared<SimpleError>(std::move(text)); }

template <class E, class... Args>
[[nodiscard]] ErrorPtr Make(Args&&... args) {
  return std::make_shared<E>(std::forward<Args>(args)...);
}

// The error as a given kind, or nullptr when it is of another kind.
template <class E>
const E* As(const ErrorPtr& err) {
  return dynamic_cast<const E*>(err.get());
}

template <class E>
bool Is(const ErrorPtr& err) {
  return As<E>(err) != nullptr;
}

inline std::string MessageOf(const ErrorPtr& err) { return err ? err->Message() : std::string(); }

// Either a value or an error. Ignoring one is a compile error (the presets
// build with -Werror): an operation's failure must be looked at.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit by design
  Result(ErrorPtr err) : v_(std::move(err)) {}  // NOLINT: implicit by design

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const ErrorPtr& error() const {
    static const ErrorPtr kNone;
    return ok() ? kNone : std::get<1>(v_);
  }

 private:
  std::variant<T, ErrorPtr> v_;
};

}  // namespace base
