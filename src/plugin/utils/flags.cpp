/*
 * Reads the commands' flags from the CLI context and picks the account out of a CRN. The readers
 * return either a plain value, or a result that carries a usage error the caller can report, so a
 * bad flag is known before its value is used. Nothing is kept between calls.
 */
#include <algorithm>
#include <cctype>

#include "plugin/errors/errors.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/utils.h"

namespace plugin::utils {
namespace {

// Only the flag's presence is tested; the value of a flag that is set goes back as it is, even
// when it is empty.
base::Result<std::string> Required(const base::cli::Context& c, const std::string& flag) {
  if (!c.IsSet(flag)) {
    return errors::NewInvalidUsageError(plugin::i18n::T("Flag {{.Flags}} is required.", {{"Flags", "'--" + flag + "'"}}));
  }
  return c.String(flag);
}

}  // namespace

std::string GetNetworkId(const base::cli::Context& c) { return c.String("network-id"); }
std::string GetResourceGroupID(const base::cli::Context& c) { return c.String("resource-group-id"); }
base::Result<std::string> GetNetworkType(const base::cli::Context& c) { return Required(c, "network-type"); }
base::Result<std::string> GetLocation(const base::cli::Context& c) { return Required(c, "location"); }
base::Result<std::string> GetName(const base::cli::Context& c) { return Required(c, "name"); }

base::Result<std::optional<bool>> GetRouting(const base::cli::Context& c) {
  // Not given is a success holding an empty optional, so callers must check the result first and
  // the optional second.
  if (!c.IsSet("routing")) return std::optional<bool>();
  std::string v = c.String("routing");
  // Case is ignored, so "Global" gives true. The unsigned char parameter matters: std::tolower is
  // undefined for negative values, which a plain char can hold.
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char ch) { return std::tolower(ch); });
  if (v == "global") return std::optional<bool>(true);
  if (v == "local") return std::optional<bool>(false);
  return errors::NewInvalidValueError("routing", {"global", "local"});
}

bool IsJSONMode(const base::cli::Context& c) { return c.IsSet("output"); }

base::Result<std::string> GetAccountIDFromCrn(const std::string& crn) {
  const auto fail = [] {
    return errors::NewInvalidUsageError(plugin::i18n::T("{{.Input}} is required.", {{"Input", "network_id"}}));
  };
  // The second of the pieces the text splits into at ":a/".
  const auto first = crn.find(":a/");
  if (first == std::string::npos) return fail();
  const size_t start = first + 3;
  const auto next = crn.find(":a/", start);
  // For "x:a/12:y" the piece is "12:y" and the answer "12". For "x:a/12:a/3:" the piece stops at
  // the second marker, leaving "12" with no colon, which fails.
  const std::string second = crn.substr(start, next == std::string::npos ? std::string::npos : next - start);
  const auto colon = second.find(':');
  if (colon == std::string::npos || colon == 0) return fail();
  return second.substr(0, colon);
}

}  // namespace plugin::utils
