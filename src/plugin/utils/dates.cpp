#include "base/rfc3339.h"
#include "plugin/utils/utils.h"
#include "sdk/trace/printer.h"

namespace plugin::utils {

std::string HumanizeDate(const std::string& timestamp) {
  if (timestamp == "1970-01-01T00:00:00.000Z") return "-";
  auto t = base::rfc3339::ParseLayout(timestamp, {base::rfc3339::Fraction::kAny, base::rfc3339::Zone::kZOnly});
  if (!t.ok()) {
    sdk::trace::Logger()->Printf("returning as usual %s\n", t.error()->Message());
    return timestamp;
  }
  return base::rfc3339::FormatLocalHuman(t.value());
}

}  // namespace plugin::utils
