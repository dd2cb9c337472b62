#include "plugin/commands/connections/labels.h"

#include "plugin/i18n/i18n.h"

namespace plugin::commands::connections {

const Labels& ConnectionLabels() {
  using plugin::i18n::T;
  static const Labels labels{T("Name"),         T("NetworkID"), T("Network Account ID"), T("Network Type"),
                             T("ConnectionID"), T("Status"),    T("Request Status")};
  return labels;
}

}  // namespace plugin::commands::connections
