// What the connection commands share: the announcement values, the usage
// errors for the positional arguments, the yes/no question, and reading the
// gateway a connection belongs to.
#pragma once

#include <string>

#include "base/cli/app.h"
#include "base/error.h"
#include "models/gateway.h"
#include "plugin/i18n/i18n.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::terminal {
class UI;
}

namespace plugin::commands::connections {

// AccountName and Username in the entity colour, plus the given identifiers
// (GatewayID, and ConnectionID when not empty) in the entity colour too.
i18n::Args Announced(sdk::plugin::PluginContext& context, const std::string& gateway_id,
                     const std::string& connection_id = "");

// GATEWAY_ID is required. / GATEWAY_ID and CONNECTION_ID are required.
base::ErrorPtr GatewayIDRequired();
base::ErrorPtr GatewayAndConnectionIDRequired();

// Asks question (already translated, shown as it stands). True to go on.
// False when the command ends here, with *result set to what it returns: an
// exit error with status 1 when the answer cannot be read or understood,
// success after "Aborted." when the answer is no.
bool Confirmed(sdk::terminal::UI& ui, const std::string& question, base::ErrorPtr* result);

// The gateway, read through a gateway command object of the same run.
base::Result<models::Gateway> ReadGateway(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context,
                                          const std::string& gateway_id, const std::string& version);

// The account identifier of a CRN, or "" when it has none.
std::string AccountOf(const std::string& crn);

}  // namespace plugin::commands::connections
