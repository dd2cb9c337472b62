// Records of the Cloud Foundry configuration: the targeted organization with
// its quota, and the targeted space.
#pragma once

#include <cstdint>
#include <string>

namespace sdk::models {

struct QuotaFields {
  std::string GUID;  // "guid", left out of the file when empty
  std::string Name;
  int64_t MemoryLimit = 0;
  int64_t InstanceMemoryLimit = 0;
  int64_t RoutesLimit = 0;
  int64_t ServicesLimit = 0;
  bool NonBasicServicesAllowed = false;
  int64_t AppInstanceLimit = 0;

  friend bool operator==(const QuotaFields&, const QuotaFields&) = default;
};

struct OrganizationFields {
  std::string GUID;
  std::string Name;
  QuotaFields QuotaDefinition;

  friend bool operator==(const OrganizationFields&, const OrganizationFields&) = default;
};

struct SpaceFields {
  std::string GUID;
  std::string Name;
  bool AllowSSH = false;

  friend bool operator==(const SpaceFields&, const SpaceFields&) = default;
};

}  // namespace sdk::models
