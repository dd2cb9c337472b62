// The account the host is targeted at ("Account" of the host file).
#pragma once

#include <string>

namespace sdk::models {

struct Account {
  std::string GUID;
  std::string Name;
  std::string Owner;

  friend bool operator==(const Account&, const Account&) = default;
};

}  // namespace sdk::models
