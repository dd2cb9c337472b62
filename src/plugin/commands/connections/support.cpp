/*
 * Holds the steps the connection commands have in common: announcement values, usage errors, the
 * confirmation question and the gateway lookup. Failures come back as values for the calling
 * command to return or report.
 */
#include "plugin/commands/connections/support.h"

#include <utility>

#include "base/cli/exit_error.h"
#include "client/gateway/gateway_client.h"
#include "plugin/commands/gateways/gateway.h"
#include "plugin/errors/errors.h"
#include "plugin/utils/utils.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/ui.h"

namespace plugin::commands::connections {

using plugin::i18n::T;

i18n::Args Announced(sdk::plugin::PluginContext& context, const std::string& gateway_id,
                     const std::string& connection_id) {
  // Without a connection identifier the ConnectionID entry is left out altogether, not passed as
  // an empty value.
  if (connection_id.empty()) return utils::Who(context, {{"GatewayID", gateway_id}});
  return utils::Who(context, {{"GatewayID", gateway_id}, {"ConnectionID", connection_id}});
}

base::ErrorPtr GatewayIDRequired() {
  return errors::NewInvalidUsageError(T("{{.Input}} is required.", {{"Input", "GATEWAY_ID"}}));
}

base::ErrorPtr GatewayAndConnectionIDRequired() {
  return errors::NewInvalidUsageError(T("{{.Input}} are required.", {{"Input", "GATEWAY_ID and CONNECTION_ID"}}));
}

// The caller must return *result when this gives false. On true *result is left untouched, so it
// must not be read then.
bool Confirmed(sdk::terminal::UI& ui, const std::string& question, base::ErrorPtr* result) {
  auto answer = ui.Confirm(question);
  if (answer.err) {
    *result = base::cli::NewExitError(answer.err->Message(), base::cli::kExitFailure);
    return false;
  }
  if (!answer.value) {
    ui.Say(T("Aborted."));
    *result = nullptr;
    return false;
  }
  return true;
}

base::Result<models::Gateway> ReadGateway(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context,
                                          const std::string& gateway_id, const std::string& version) {
  // The gateway commands' own client is used, so the lookup goes to the same endpoint; the object
  // lasts only for this call.
  gateways::Gateway gateway = gateways::NewGateway(ui, context);
  client::gateway::GetOstrelGatewaysIDParams params;
  params.ID = gateway_id;
  params.Version = version;
  auto result = gateway.Client->GetOstrelGatewaysID(params);
  if (!result.ok()) return result.error();
  // The answer is local to this function, so its payload can be moved out instead of copied.
  return std::move(result->Payload);
}

// Drops the parse error on purpose of the return type: callers see only "" and must treat it as
// unknown.
std::string AccountOf(const std::string& crn) {
  auto account = utils::GetAccountIDFromCrn(crn);
  return account.ok() ? *account : std::string();
}

}  // namespace plugin::commands::connections
