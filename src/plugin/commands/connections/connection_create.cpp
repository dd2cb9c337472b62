/*
 * Creates a connection on a gateway, asking first when the network may belong to another account.
 * Flags are checked before anything is sent, then the gateway is read for its account if a network
 * identifier was given, and only then is the create request made.
 */
#include "plugin/commands/connections/connection.h"
#include "plugin/commands/connections/support.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/utils.h"
#include "sdk/terminal/ui.h"

namespace plugin::commands::connections {

using plugin::i18n::T;

namespace {

// Whether the network may belong to another account than the gateway. An
// account that cannot be told from its CRN is never taken to be the same.
bool CrossAccount(const std::string& gateway_account, const std::string& network_account) {
  // An empty account counts as different, so two unknown accounts ("" and "") still give true.
  // Only two equal, non-empty accounts, such as "a1" and "a1", give false and skip the question.
  return gateway_account.empty() || network_account.empty() || gateway_account != network_account;
}

}  // namespace

base::ErrorPtr Connection::Create(base::cli::Context& c) {
  if (c.Args().size() != 1) return GatewayIDRequired();
  const std::string gateway_id = c.Args().front();
  auto name = utils::GetName(c);
  const std::string network_id = utils::GetNetworkId(c);
  auto network_type = utils::GetNetworkType(c);
  const bool json = utils::IsJSONMode(c);
  // Both flag errors are tested before the gateway is read, so bad input costs no request. The
  // name is reported first when both are wrong.
  if (!name.ok()) return utils::FailWithError(name.error()->Message(), UI);
  if (!network_type.ok()) return utils::FailWithError(network_type.error()->Message(), UI);

  // A classic network (no identifier) always belongs to the caller's account.
  if (!network_id.empty()) {
    auto gateway = ReadGateway(UI, Context, gateway_id, Version);
    if (!gateway.ok()) return utils::FailGotError(gateway.error(), UI);
    // The network identifier is itself parsed as a CRN. One that yields no account leads to the
    // question rather than passing silently.
    if (CrossAccount(AccountOf(gateway->Crn), AccountOf(network_id))) {
      UI.Warn(T("Cross Account Warning Header"));
      UI.Say(T("Cross Account Creation Warning Message"));
      base::ErrorPtr result;
      // Declining returns here, ahead of the announcement and the create request, so nothing has
      // been changed.
      if (!Confirmed(UI, T("Approval Warning Confirmation"), &result)) return result;
    }
  }

  if (!json) {
    UI.Say(T("Creating connection for GatewayID:{{.GatewayID}} under account {{.AccountName}} as user "
             "{{.Username}}...",
             Announced(Context, gateway_id)));
  }
  client::connection::PostOstrelGatewaysGatewayIDConnectionsParams params;
  params.Body.Name = *name;
  // May be empty, which is how a classic network is sent.
  params.Body.NetworkID = network_id;
  params.Body.NetworkType = *network_type;
  params.GatewayID = gateway_id;
  params.Version = Version;
  auto result = Client->PostOstrelGatewaysGatewayIDConnections(params);
  return utils::ShowAnswer(result, json, UI, [this](const auto& record) { print(record); });
}

}  // namespace plugin::commands::connections
