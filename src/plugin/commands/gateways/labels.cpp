/*
 * Keeps the gateway view's labels in one function-local static, so that every call returns the
 * same object.
 */
#include "plugin/commands/gateways/labels.h"

#include "plugin/i18n/i18n.h"

namespace plugin::commands::gateways {

const Labels& GatewayLabels() {
  using plugin::i18n::T;
  using Label = sdk::terminal::KeyValueView::Label;
  // Initialised by position: the order must match the fields of Labels.
  static const Labels labels{Label(T("GatewayID")),         Label(T("CRN")),      Label(T("Name")),
                             Label(T("Routing")),           Label(T("Location")), Label(T("Created")),
                             Label(T("Resource group ID")), Label(T("Status"))};
  return labels;
}

}  // namespace plugin::commands::gateways
