#include "sdk/plugin/token_refresher.h"

namespace sdk::plugin {

// The token clients are not part of this build yet; until they are, a
// renewal reports that it cannot be done and touches nothing.

IAMTokenRefresher DefaultIAMTokenRefresher() {
  return [](core_config::ReadWriter&) -> base::Result<std::string> {
    return base::MakeError("token renewal is not available yet");
  };
}

UAATokenRefresher DefaultUAATokenRefresher() {
  return [](core_config::CFConfig&) -> base::Result<std::string> {
    return base::MakeError("token renewal is not available yet");
  };
}

}  // namespace sdk::plugin
