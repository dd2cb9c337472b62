/*
 * Builds the connection view's row labels once and shares them.
 */
#include "plugin/commands/connections/labels.h"

#include "plugin/i18n/i18n.h"

namespace plugin::commands::connections {

const Labels& ConnectionLabels() {
  using plugin::i18n::T;
  using Label = sdk::terminal::KeyValueView::Label;
  // Filled by position: the order must match the fields of Labels, or rows would carry the wrong
  // captions.
  static const Labels labels{
      Label(T("Name")),          Label(T("NetworkID")),    Label(T("Network Account ID")),
      Label(T("Network Type")),  Label(T("ConnectionID")), Label(T("Status")),
      Label(T("Request Status"))};
  return labels;
}

}  // namespace plugin::commands::connections
