// The row labels of the gateway view, translated once with the plug-in's
// translation function at their first use (after start-up has bound it).
#pragma once

#include <string>

namespace plugin::commands::gateways {

struct Labels {
  std::string gwID;
  std::string gwCRN;
  std::string gwName;
  std::string gwRouting;
  std::string gwLocation;
  std::string gwCreated;
  std::string gwRsGrpID;
  std::string gwStatus;
};

const Labels& GatewayLabels();

}  // namespace plugin::commands::gateways
