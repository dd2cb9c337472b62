/*
 * Builds the usage errors by which commands refuse a command line. The two specialised makers
 * compose a translated text and pass it to NewInvalidUsageError, so their errors have the type the
 * action wrapper looks for.
 */
#include "plugin/errors/errors.h"

#include "plugin/i18n/i18n.h"

namespace plugin::errors {

using plugin::i18n::T;

std::string InvalidUsageError::Message() const {
  if (!Message_.empty()) return T("Incorrect Usage: {{.Error}}", {{"Error", Message_}});
  return T("Incorrect Usage.");
}

base::ErrorPtr NewInvalidUsageError(std::string message) {
  return base::Make<InvalidUsageError>(std::move(message));
}

base::ErrorPtr NewMissingMultipleFlagsError(const std::vector<std::string>& flags) {
  std::string joined;
  for (size_t i = 0; i < flags.size(); ++i) {
    // The separator closes one quoted flag and opens the next; the outermost quotes and the first
    // dashes are added after the loop.
    if (i > 0) joined += "', '--";
    joined += flags[i];
  }
  return NewInvalidUsageError(T("Options {{.Flags}} are missing.", {{"Flags", "'--" + joined + "'"}}));
}

base::ErrorPtr NewInvalidValueError(const std::string& flag, const std::vector<std::string>& values) {
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined += " | ";
    joined += values[i];
  }
  return NewInvalidUsageError(T("Invalid value for option {{.Option}}, only '{{.Values}}' are permitted",
                                {{"Option", "'--" + flag + "'"}, {"Values", joined}}));
}

}  // namespace plugin::errors
