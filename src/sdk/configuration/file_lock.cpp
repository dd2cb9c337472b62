/*
 * Names the lock file beside a guarded path and words the timeout error.
 */
#include "sdk/configuration/file_lock.h"

namespace sdk::configuration {

std::string LockPathFor(const std::string& path) { return path + ".lock"; }

std::string LockTimeoutError::Message() const {
  const auto ms = waited_.count();
  // Only whole seconds are shortened: 2000 gives "2 s", 1500 stays "1500 ms", 0 gives "0 s".
  const std::string waited = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  return "timed out after " + waited + " waiting for the lock " + path_;
}

}  // namespace sdk::configuration
