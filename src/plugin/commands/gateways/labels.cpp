#include "plugin/commands/gateways/labels.h"

#include "plugin/i18n/i18n.h"

namespace plugin::commands::gateways {

const Labels& GatewayLabels() {
  using plugin::i18n::T;
  static const Labels labels{T("GatewayID"), T("CRN"),     T("Name"),              T("Routing"),
                             T("Location"),  T("Created"), T("Resource group ID"), T("Status")};
  return labels;
}

}  // namespace plugin::commands::gateways
