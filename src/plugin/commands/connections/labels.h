// The row labels of the connection view, translated once with the plug-in's
// translation function at their first use (after start-up has bound it).
#pragma once

#include <string>

namespace plugin::commands::connections {

struct Labels {
  std::string gwCName;
  std::string gwCNwID;
  std::string gwCNwAcctID;
  std::string gwCNwType;
  std::string gwCID;
  std::string gwCStatus;
  std::string gwCReqStatus;
};

const Labels& ConnectionLabels();

}  // namespace plugin::commands::connections
