/*
 * Answers a pending connection request by posting an "approve" or "reject" action for it. Approve
 * first reads the gateway, shows the account found in its CRN and asks for confirmation; Reject
 * goes straight to its announcement. Both then end in SendAction, which makes the request and
 * reports the outcome.
 */
#include "plugin/commands/connections/connection.h"
#include "plugin/commands/connections/support.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/utils.h"
#include "sdk/terminal/ui.h"

namespace plugin::commands::connections {

using plugin::i18n::T;

namespace {

// Sends the approval or rejection of one connection, then OK and the text
// that says it was submitted.
base::ErrorPtr SendAction(Connection& conn, const char* action, const std::string& gateway_id,
                          const std::string& id, const std::string& submitted) {
  // Approve and Reject differ here only in the action word and the closing text. The caller builds
  // that text beforehand, but it is printed only once the request has succeeded.
  client::connection::PostOstrelGatewaysGatewayIDConnectionsIDActionsParams params;
  params.Body.Action = action;
  params.GatewayID = gateway_id;
  params.ID = id;
  params.Version = conn.Version;
  auto result = conn.Client->PostOstrelGatewaysGatewayIDConnectionsIDActions(params);
  if (!result.ok()) return utils::FailGotError(result.error(), conn.UI);
  conn.UI.Ok();
  conn.UI.Say(submitted);
  return nullptr;
}

}  // namespace

// Neither the force flag nor JSON mode is consulted, so the question cannot be skipped from the
// command line.
base::ErrorPtr Connection::Approve(base::cli::Context& c) {
  if (c.Args().size() != 2) return GatewayAndConnectionIDRequired();
  const std::string gateway_id = c.Args()[0];
  const std::string id = c.Args()[1];

  // The network's owner approves; the gateway tells which account asks.
  auto gateway = ReadGateway(UI, Context, gateway_id, Version);
  // Without the gateway there is no account to show, so the command stops before asking and
  // nothing is approved.
  if (!gateway.ok()) return utils::FailGotError(gateway.error(), UI);
  UI.Warn(T("Approval Warning Header"));
  // AccountOf gives an empty string when the CRN yields no account; the warning is still shown
  // then, with an empty account value.
  UI.Say(T("Approval Warning Message", {{"AccountID", utils::Shown(AccountOf(gateway->Crn))}, {"GatewayID", utils::Shown(gateway_id)}}));
  base::ErrorPtr answer;
  // On false, answer already holds the command's result: null after a "no", an exit error when the
  // reply could not be read.
  if (!Confirmed(UI, T("Approval Warning Confirmation"), &answer)) return answer;

  UI.Say(T("Approving connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
           "{{.Username}}...",
           Announced(Context, gateway_id, id)));
  return SendAction(*this, "approve", gateway_id, id,
                    T("Approval submitted for connection {{.ConnectionID}}.", {{"ConnectionID", utils::Shown(id)}}));
}

base::ErrorPtr Connection::Reject(base::cli::Context& c) {
  if (c.Args().size() != 2) return GatewayAndConnectionIDRequired();
  const std::string gateway_id = c.Args()[0];
  const std::string id = c.Args()[1];
  UI.Say(T("Rejecting connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
           "{{.Username}}...",
           Announced(Context, gateway_id, id)));
  return SendAction(*this, "reject", gateway_id, id,
                    T("Rejection submitted for connection {{.ConnectionID}}.", {{"ConnectionID", utils::Shown(id)}}));
}

}  // namespace plugin::commands::connections
