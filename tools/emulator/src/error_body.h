// Error answers in the two shapes the emulator speaks: the gateway service's
// {"errors":[...],"trace":...} and the token service's {"errorCode",...}.
#pragma once

#include <string>

#include "http_types.h"

namespace emulator {

struct ServiceErrorItem {
  std::string code;         // lower-case words joined by underscores
  std::string message;
  std::string target_name;  // empty: the item has no target
  std::string target_type;  // field, parameter or header
};

// base_url names the emulator, for the item's more_info link.
HttpResponse ServiceError(int status, const ServiceErrorItem& item, const std::string& trace,
                          const std::string& base_url);

HttpResponse IamError(int status, const std::string& code, const std::string& message, const std::string& details);

// A short default code and message for a status, used by injected faults.
std::string DefaultErrorCode(int status);
std::string DefaultErrorMessage(int status);

}  // namespace emulator
