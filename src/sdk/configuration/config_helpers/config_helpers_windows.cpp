/*
 * Applies the Windows home directory rule to the process environment through ceruvex::Getenv.
 */
#include "sdk/ceruvex/env.h"
#include "sdk/configuration/config_helpers/config_helpers.h"

namespace sdk::config_helpers {

std::string UserHomeDir() {
  return WindowsUserHomeDir([](const char* n) { return ceruvex::Getenv(n); });
}

}  // namespace sdk::config_helpers
