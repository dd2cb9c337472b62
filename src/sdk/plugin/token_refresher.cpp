/*
 * Wraps the two authentication refresh calls as function objects that keep no state: the store to
 * renew arrives with each call.
 */
#include "sdk/plugin/token_refresher.h"

#include "sdk/authentication/refresh.h"

namespace sdk::plugin {

IAMTokenRefresher DefaultIAMTokenRefresher() {
  return [](core_config::ReadWriter& config) { return authentication::RefreshIAMToken(config); };
}

UAATokenRefresher DefaultUAATokenRefresher() {
  return [](core_config::CFConfig& config) { return authentication::RefreshUAAToken(config); };
}

}  // namespace sdk::plugin
