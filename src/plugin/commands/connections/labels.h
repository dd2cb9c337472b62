// The row labels of the connection view, translated once with the plug-in's
// translation function at their first use (after start-up has bound it),
// each measured then for the views that show it.
#pragma once

#include "sdk/terminal/table.h"

namespace plugin::commands::connections {

struct Labels {
  sdk::terminal::KeyValueView::Label gwCName;
  sdk::terminal::KeyValueView::Label gwCNwID;
  sdk::terminal::KeyValueView::Label gwCNwAcctID;
  sdk::terminal::KeyValueView::Label gwCNwType;
  sdk::terminal::KeyValueView::Label gwCID;
  sdk::terminal::KeyValueView::Label gwCStatus;
  sdk::terminal::KeyValueView::Label gwCReqStatus;
};

const Labels& ConnectionLabels();

}  // namespace plugin::commands::connections
