#include "base/cli/exit_error.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/utils.h"
#include "sdk/terminal/color.h"
#include "sdk/trace/printer.h"

namespace plugin::utils {

using plugin::i18n::T;

base::ErrorPtr FailWithError(const std::string& message, sdk::terminal::UI& ui) {
  sdk::trace::Logger()->Println(T("Failing with error: "), message);
  ui.Say(sdk::terminal::FailureColor(T("FAILED")));
  ui.Say(message + "\n");
  return base::cli::NewExitError("", base::cli::kExitFailure);
}

base::ErrorPtr FailGotError(const base::ErrorPtr& err, sdk::terminal::UI& ui) {
  const std::string text = base::MessageOf(err);
  if (base::Is<base::TimeoutError>(err) || text == "context deadline exceeded") {
    return FailWithError(T("Timed out trying to connect to Quorvel Cloud Ostrel services."), ui);
  }
  // The text may carry the service's own message.
  return FailWithError(Shown(text), ui);
}

base::ErrorPtr WriteJSON(const std::string& encoded, sdk::terminal::UI& ui) {
  if (base::ErrorPtr err = ui.Writer().Write(encoded)) {
    sdk::trace::Logger()->Println("Unable to write JSON response:\n", err->Message());
    return base::cli::NewExitError("", base::cli::kExitFailure);
  }
  return nullptr;
}

}  // namespace plugin::utils
