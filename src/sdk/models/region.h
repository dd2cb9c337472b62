// The targeted region; stored in the host file as "RegionID" (MCCPID) and
// "Region" (Name).
#pragma once

#include <string>

namespace sdk::models {

struct Region {
  std::string MCCPID;
  std::string Name;

  friend bool operator==(const Region&, const Region&) = default;
};

}  // namespace sdk::models
