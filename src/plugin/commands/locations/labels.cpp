/*
 * Keeps the location views' texts in one static object, filled by position in the field order of
 * Labels.
 */
#include "plugin/commands/locations/labels.h"

#include "plugin/i18n/i18n.h"

namespace plugin::commands::locations {

const Labels& LocationLabels() {
  using plugin::i18n::T;
  static const Labels labels{T("Location"), T("Location Type"), T("Billing Location"), T("Name"), T("Type")};
  return labels;
}

}  // namespace plugin::commands::locations
