/*
 * Runs the list, show, rename and delete commands for connections and renders a connection as
 * key/value rows. Each command checks its argument count first, then fills a params struct and
 * hands it to the operation client, directly or through the shared listing code. Show and rename
 * pass their answer to ShowAnswer with the one-argument print, while the listing uses the
 * two-argument print with a view supplied to it. Delete asks first unless forced and writes its
 * own closing lines.
 */
#include "plugin/commands/connections/connection.h"

#include <utility>

#include "base/cli/exit_error.h"
#include "plugin/commands/connections/labels.h"
#include "plugin/commands/connections/support.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/listing.h"
#include "plugin/utils/utils.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/ui.h"

namespace plugin::commands::connections {

using plugin::i18n::T;

// Returned by value, and the object owns its operation client; ui and context are held by
// reference, so both must outlive it.
Connection NewConnection(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  return NewCommandObject<Connection>(ui, context, client::connection::NewClient);
}

base::ErrorPtr Connection::List(base::cli::Context& c) {
  if (c.Args().size() != 1) return GatewayIDRequired();
  client::connection::GetOstrelGatewaysGatewayIDConnectionsParams params;
  params.GatewayID = c.Args().front();
  // A callable rather than a finished text, so the message is built only when it is called. It
  // captures params by reference and must not be kept beyond this call.
  auto announcement = [&] {
    return T(
        "Listing connections for gateway {{.GatewayID}} under account {{.AccountName}} as user "
        "{{.Username}}...",
        Announced(Context, params.GatewayID));
  };
  auto progress = [](size_t n) {
    return T("{{.Count}} connections so far…", {{"Count", std::to_string(n)}});
  };
  // The two member pointers name the client call to make and the field of its answer that holds
  // the records, so they must belong to the same operation.
  return utils::RunListing(
      *this, c,
      {announcement, T("Failed to list connections."), T("No gateway connections were found."), progress},
      params, &client::connection::ConnectionClient::GetOstrelGatewaysGatewayIDConnections,
      &client::connection::GetOstrelGatewaysGatewayIDConnectionsOKBody::Connections,
      utils::RecordTables(UI, [this](const auto& connection, auto& table) { print(connection, table); }));
}

base::ErrorPtr Connection::Get(base::cli::Context& c) {
  if (c.Args().size() != 2) return GatewayAndConnectionIDRequired();
  const std::string gateway_id = c.Args()[0];
  const std::string id = c.Args()[1];
  const bool json = utils::IsJSONMode(c);
  // In JSON mode the announcement is left out, so this command adds no prose of its own to the
  // output.
  if (!json) {
    UI.Say(T("Listing Connection for gateway {{.GatewayID}} and connection {{.ConnectionID}} under account "
             "{{.AccountName}} as user {{.Username}}...",
             Announced(Context, gateway_id, id)));
  }
  client::connection::GetOstrelGatewaysGatewayIDConnectionsIDParams params;
  params.GatewayID = gateway_id;
  params.ID = id;
  params.Version = Version;
  auto result = Client->GetOstrelGatewaysGatewayIDConnectionsID(params);
  return utils::ShowAnswer(result, json, UI, [this](const auto& record) { print(record); });
}

base::ErrorPtr Connection::Set(base::cli::Context& c) {
  if (c.Args().size() != 2) return GatewayAndConnectionIDRequired();
  const std::string gateway_id = c.Args()[0];
  const std::string id = c.Args()[1];
  // Only looked up here; the result is tested below, ahead of the announcement, so a failed lookup
  // ends the command before any request is sent.
  auto name = utils::GetName(c);
  const bool json = utils::IsJSONMode(c);
  // Renaming is all this command does, so the name is required.
  if (!name.ok()) return utils::FailWithError(name.error()->Message(), UI);

  if (!json) {
    UI.Say(T("Updating connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as "
             "user {{.Username}}...",
             Announced(Context, gateway_id, id)));
  }
  client::connection::PatchOstrelGatewaysGatewayIDConnectionsIDParams params;
  params.Body.Name = *name;
  params.GatewayID = gateway_id;
  params.ID = id;
  params.Version = Version;
  auto result = Client->PatchOstrelGatewaysGatewayIDConnectionsID(params);
  return utils::ShowAnswer(result, json, UI, [this](const auto& record) { print(record); });
}

base::ErrorPtr Connection::Delete(base::cli::Context& c) {
  if (c.Args().size() != 2) return GatewayAndConnectionIDRequired();
  const std::string gateway_id = c.Args()[0];
  const std::string id = c.Args()[1];
  // The force flag skips the question. Otherwise a "no" returns null, which counts as success, and
  // an unreadable answer returns an exit error; neither path reaches the delete request.
  if (!c.Bool("force")) {
    base::ErrorPtr result;
    if (!Confirmed(UI,
                   T("This will delete connection {{.ConnectionID}} and cannot be undone. Continue [y/N] ?",
                     {{"ConnectionID", utils::Shown(id)}}),
                   &result)) {
      return result;
    }
  }
  UI.Say(T("Deleting connection {{.ConnectionID}} on gateway {{.GatewayID}} under account {{.AccountName}} as user "
           "{{.Username}}...",
           Announced(Context, gateway_id, id)));
  client::connection::DeleteOstrelGatewaysGatewayIDConnectionsIDParams params;
  params.GatewayID = gateway_id;
  params.ID = id;
  params.Version = Version;
  auto result = Client->DeleteOstrelGatewaysGatewayIDConnectionsID(params);
  // Must come before OK and the closing text, which would otherwise claim a deletion that the
  // service refused.
  if (!result.ok()) return utils::FailGotError(result.error(), UI);
  UI.Ok();
  UI.Say(T("Connection {{.ConnectionID}} is deleted.", {{"ConnectionID", utils::Shown(id)}}));
  return nullptr;
}

// For a single record: the view is built on the UI's writer for this one table and dropped
// afterwards.
void Connection::print(const models::Connection& connection) {
  sdk::terminal::KeyValueView table(UI.Writer());
  print(connection, table);
}

void Connection::print(const models::Connection& connection, sdk::terminal::KeyValueView& table) {
  const Labels& l = ConnectionLabels();
  table.AddShown(l.gwCName, connection.Name);
  table.AddShown(l.gwCNwID, connection.NetworkID);
  // Skipped when empty, as is the request status below. With a request status but no network
  // account the view has six rows, the request status last.
  if (!connection.NetworkAccountID.empty()) table.AddShown(l.gwCNwAcctID, connection.NetworkAccountID);
  table.AddShown(l.gwCNwType, connection.NetworkType);
  table.AddShown(l.gwCID, connection.ID);
  table.AddShown(l.gwCStatus, connection.Status);
  if (!connection.RequestStatus.empty()) table.AddShown(l.gwCReqStatus, connection.RequestStatus);
  table.Print();
}

}  // namespace plugin::commands::connections
