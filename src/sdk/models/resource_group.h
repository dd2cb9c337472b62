// The resource group the host is targeted at ("ResourceGroup" of the host file).
#pragma once

#include <string>

namespace sdk::models {

struct ResourceGroup {
  std::string GUID;
  std::string Name;
  std::string State;
  bool Default = false;
  std::string QuotaID;

  friend bool operator==(const ResourceGroup&, const ResourceGroup&) = default;
};

}  // namespace sdk::models
