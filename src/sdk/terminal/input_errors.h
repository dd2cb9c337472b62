// The prompt engine's input errors. Each is one shared instance with a fixed
// text, recognised by identity: `err == ErrInputEmpty()`.
#pragma once

#include "base/error.h"

namespace sdk::terminal {

const base::ErrorPtr& ErrInputEmpty();           // "input is empty"
const base::ErrorPtr& ErrInputNotNumber();       // "input is not a number"
const base::ErrorPtr& ErrInputNotFloatNumber();  // "input is not a floating point number"
const base::ErrorPtr& ErrInputNotBool();         // "input must be 'y', 'n', 'yes' or 'no'"
const base::ErrorPtr& ErrInputOutOfRange();      // "input is out of range"

}  // namespace sdk::terminal
