#include "plugin/commands/connections/connection.h"
#include "plugin/commands/connections/support.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/utils.h"
#include "sdk/terminal/ui.h"

namespace plugin::commands::connections {

using plugin::i18n::T;

base::ErrorPtr Connection::Approve(base::cli::Context& c) {
  if (c.Args().size() != 2) return GatewayAndConnectionIDRequired();
  const std::string gateway_id = c.Args()[0];
  const std::string id = c.Args()[1];

  // The network's owner approves; the gateway tells which account asks.
  auto gateway = ReadGateway(UI, Context, gateway_id, Version);
  if (!gateway.ok()) return utils::FailGotError(gateway.error(), UI);
  UI.Warn(T("Approval Warning Header"));
  UI.Say(T("Approval Warning Message", {{"AccountID", utils::Shown(AccountOf(gateway->Crn))}, {"GatewayID", utils::Shown(gateway_id)}}));
  base::ErrorPtr answer;
  if (!Confirmed(UI, T("Approval Warning Confirmation"), &answer)) return answer;

  UI.Say(T("Approving connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
           "{{.Username}}...",
           Announced(Context, gateway_id, id)));
  client::connection::PostOstrelGatewaysGatewayIDConnectionsIDActionsParams params;
  params.Body.Action = "approve";
  params.GatewayID = gateway_id;
  params.ID = id;
  params.Version = Version;
  auto result = Client->PostOstrelGatewaysGatewayIDConnectionsIDActions(params);
  if (!result.ok()) return utils::FailGotError(result.error(), UI);
  UI.Ok();
  UI.Say(T("Approval submitted for connection {{.ConnectionID}}.", {{"ConnectionID", utils::Shown(id)}}));
  return nullptr;
}

base::ErrorPtr Connection::Reject(base::cli::Context& c) {
  if (c.Args().size() != 2) return GatewayAndConnectionIDRequired();
  const std::string gateway_id = c.Args()[0];
  const std::string id = c.Args()[1];
  UI.Say(T("Rejecting connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
           "{{.Username}}...",
           Announced(Context, gateway_id, id)));
  client::connection::PostOstrelGatewaysGatewayIDConnectionsIDActionsParams params;
  params.Body.Action = "reject";
  params.GatewayID = gateway_id;
  params.ID = id;
  params.Version = Version;
  auto result = Client->PostOstrelGatewaysGatewayIDConnectionsIDActions(params);
  if (!result.ok()) return utils::FailGotError(result.error(), UI);
  UI.Ok();
  UI.Say(T("Rejection submitted for connection {{.ConnectionID}}.", {{"ConnectionID", utils::Shown(id)}}));
  return nullptr;
}

}  // namespace plugin::commands::connections
