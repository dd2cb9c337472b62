/*
 * Opens the store with an error handler that shares its error slot with the HostConfig object.
 */
#include "host_config.h"

#include "sdk/configuration/core_config/repository.h"

namespace host {

HostConfig::HostConfig() : first_error_(std::make_shared<base::ErrorPtr>()) {
  // Capturing the shared pointer instead of this keeps the slot alive as long as the handler.
  auto sink = first_error_;
  store_ = sdk::core_config::NewCoreConfig([sink](const base::ErrorPtr& err) {
    if (!*sink) *sink = err;
  });
}

}  // namespace host
