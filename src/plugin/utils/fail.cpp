#include <cstring>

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

std::string EscapeTerminalControls(std::string_view encoded) {
  // In UTF-8 the byte C2 followed by 80 to 9F is a C1 control and nothing
  // else; outside its strings a document is ASCII without DEL.
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(encoded.size() + 16);
  size_t run = 0;
  for (size_t i = 0; i < encoded.size(); ++i) {
    const auto b = static_cast<unsigned char>(encoded[i]);
    const auto next = i + 1 < encoded.size() ? static_cast<unsigned char>(encoded[i + 1]) : 0u;
    const bool c1 = b == 0xC2 && next >= 0x80 && next < 0xA0;
    if (b != 0x7F && !c1) continue;
    out.append(encoded.substr(run, i - run));
    const unsigned cp = c1 ? next : 0x7Fu;
    out += "\\u00";
    out += kHex[cp >> 4];
    out += kHex[cp & 0xF];
    if (c1) ++i;
    run = i + 1;
  }
  out.append(encoded.substr(run));
  return out;
}

base::ErrorPtr WriteJSON(const std::string& encoded, sdk::terminal::UI& ui) {
  // Two passes of memchr: a document of several megabytes is checked in well
  // under a millisecond (find_first_of tests every byte against the set).
  const bool plain = std::memchr(encoded.data(), 0x7F, encoded.size()) == nullptr &&
                     std::memchr(encoded.data(), 0xC2, encoded.size()) == nullptr;
  if (base::ErrorPtr err = ui.Writer().Write(plain ? encoded : EscapeTerminalControls(encoded))) {
    sdk::trace::Logger()->Println("Unable to write JSON response:\n", err->Message());
    return base::cli::NewExitError("", base::cli::kExitFailure);
  }
  return nullptr;
}

}  // namespace plugin::utils
