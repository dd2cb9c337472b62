// The most specific kind of a transport error, for readable expectations in
// the tests of both systems.
#pragma once

#include <string>

#include "base/error.h"

namespace httptest {

// "ok" for none; otherwise "unknown authority", "host name mismatch",
// "other certificate failure", "dial", "timeout", "aborted", "too large",
// "library", "closed" or "other".
std::string KindOf(const base::ErrorPtr& err);

}  // namespace httptest
