// The row labels of the gateway view, translated once with the plug-in's
// translation function at their first use (after start-up has bound it),
// each measured then for the views that show it.
#pragma once

#include "sdk/terminal/table.h"

namespace plugin::commands::gateways {

struct Labels {
  sdk::terminal::KeyValueView::Label gwID;
  sdk::terminal::KeyValueView::Label gwCRN;
  sdk::terminal::KeyValueView::Label gwName;
  sdk::terminal::KeyValueView::Label gwRouting;
  sdk::terminal::KeyValueView::Label gwLocation;
  sdk::terminal::KeyValueView::Label gwCreated;
  sdk::terminal::KeyValueView::Label gwRsGrpID;
  sdk::terminal::KeyValueView::Label gwStatus;
};

const Labels& GatewayLabels();

}  // namespace plugin::commands::gateways
