// The host's configuration store, opened with a handler that remembers the
// first failure instead of ending the process, so that each command can
// report it as "FAILED" with exit status 1.
#pragma once

#include <memory>

#include "base/error.h"
#include "sdk/configuration/core_config/interfaces.h"

namespace host {

class HostConfig {
 public:
  HostConfig();
  sdk::core_config::ReadWriter& store() { return *store_; }
  // The first failure the store reported, or null.
  base::ErrorPtr error() const { return *first_error_; }

 private:
  std::shared_ptr<base::ErrorPtr> first_error_;
  std::shared_ptr<sdk::core_config::ReadWriter> store_;
};

}  // namespace host
