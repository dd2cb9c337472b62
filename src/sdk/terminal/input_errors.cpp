/*
 * Builds each shared error on the first call of its function and returns that same instance from
 * then on, which is what makes comparing by identity work; function-local statics also make the
 * first call thread-safe and independent of initialisation order across source files.
 */
#include "sdk/terminal/input_errors.h"

namespace sdk::terminal {

const base::ErrorPtr& ErrInputEmpty() {
  static const base::ErrorPtr e = base::MakeError("input is empty");
  return e;
}

const base::ErrorPtr& ErrInputNotNumber() {
  static const base::ErrorPtr e = base::MakeError("input is not a number");
  return e;
}

const base::ErrorPtr& ErrInputNotFloatNumber() {
  static const base::ErrorPtr e = base::MakeError("input is not a floating point number");
  return e;
}

const base::ErrorPtr& ErrInputNotBool() {
  static const base::ErrorPtr e = base::MakeError("input must be 'y', 'n', 'yes' or 'no'");
  return e;
}

const base::ErrorPtr& ErrInputOutOfRange() {
  static const base::ErrorPtr e = base::MakeError("input is out of range");
  return e;
}

}  // namespace sdk::terminal
