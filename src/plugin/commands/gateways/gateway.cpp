/*
 * Runs the list, show, create, delete and update commands for gateways and renders a gateway as
 * key/value rows. The commands read their input from the command context, stop on bad input before
 * any request, and then call the operation client with a params struct. Show, create and update
 * leave the output to ShowAnswer, which is given the one-argument print; the listing supplies its
 * own view to the two-argument print. Delete stands apart: it asks first and reports success in
 * text.
 */
#include "plugin/commands/gateways/gateway.h"

#include <utility>
#include <vector>

#include "base/cli/exit_error.h"
#include "plugin/commands/gateways/labels.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/listing.h"
#include "plugin/utils/utils.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/ui.h"

namespace plugin::commands::gateways {

using plugin::i18n::T;

namespace {

// Returned as a usage error, not a plain failure; the commands that take one gateway identifier
// use it for both missing and surplus arguments.
base::ErrorPtr GatewayIDRequired() {
  return errors::NewInvalidUsageError(T("{{.Input}} is required.", {{"Input", "GATEWAY_ID"}}));
}

}  // namespace

// The context and ui are kept by reference in the returned object, which therefore must not
// outlive them; the client is owned by the object.
Gateway NewGateway(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  return NewCommandObject<Gateway>(ui, context, client::gateway::NewClient);
}

base::ErrorPtr Gateway::List(base::cli::Context& c) {
  // Built on demand by the listing code, as is the progress text below, which receives the number
  // of gateways so far: 200 gives "200 gateways so far…".
  auto announcement = [this] {
    return T("Listing gateways under account {{.AccountName}} as user {{.Username}}...", utils::Who(Context));
  };
  auto progress = [](size_t n) { return T("{{.Count}} gateways so far…", {{"Count", std::to_string(n)}}); };
  client::gateway::GetOstrelGatewaysParams params;
  params.Limit = 0;
  // The request method and the body field must come from the same operation, since the listing
  // code applies the field to that method's answer. The last argument prints each gateway through
  // the view it is handed.
  return utils::RunListing(
      *this, c, {announcement, T("Failed to list gateways."), T("No gateways were found."), progress}, params,
      &client::gateway::GatewayClient::GetOstrelGateways,
      &client::gateway::GetOstrelGatewaysOKBody::OstrelGateways,
      utils::RecordTables(UI, [this](const auto& gateway, auto& table) { print(gateway, table); }));
}

base::ErrorPtr Gateway::Get(base::cli::Context& c) {
  // Checked before front() is called, which would be undefined on an empty argument list.
  if (c.Args().size() != 1) return GatewayIDRequired();
  const std::string id = c.Args().front();
  const bool json = utils::IsJSONMode(c);
  // The announcement is plain text, so it is held back when the caller asked for JSON.
  if (!json) {
    UI.Say(T("Listing gateway for GatewayID: {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
             utils::Who(Context, {{"GatewayID", id}})));
  }
  client::gateway::GetOstrelGatewaysIDParams params;
  params.ID = id;
  params.Version = Version;
  auto result = Client->GetOstrelGatewaysID(params);
  return utils::ShowAnswer(result, json, UI, [this](const auto& record) { print(record); });
}

// Takes its input from flags alone; positional arguments are not looked at.
base::ErrorPtr Gateway::Create(base::cli::Context& c) {
  auto routing = utils::GetRouting(c);
  auto location = utils::GetLocation(c);
  auto name = utils::GetName(c);
  const std::string resource_group = utils::GetResourceGroupID(c);
  const bool json = utils::IsJSONMode(c);
  // A routing error is reported alone and first, even when other flags are missing as well.
  if (!routing.ok()) return utils::FailWithError(routing.error()->Message(), UI);
  // Location and name are collected so that one error can name both: with neither given the list
  // is "location", "name"; with only the name given it is just "location".
  std::vector<std::string> missing;
  if (!location.ok()) missing.push_back("location");
  if (!name.ok()) missing.push_back("name");
  if (!missing.empty()) return errors::NewMissingMultipleFlagsError(missing);

  if (!json) UI.Say(T("Creating gateway under account {{.AccountName}} as user {{.Username}}...", utils::Who(Context)));
  client::gateway::PostOstrelGatewaysParams params;
  // The three dereferences here rely on the checks above, which have already returned if routing,
  // location or name failed.
  params.Body.Global = *routing;
  params.Body.Location = *location;
  params.Body.Name = *name;
  // The group is set in the body only when one was given, so an empty identifier is never sent as
  // a group.
  if (!resource_group.empty()) {
    params.Body.ResourceGroup = client::gateway::PostOstrelGatewaysParamsBodyResourceGroup{resource_group};
  }
  params.Version = Version;
  auto result = Client->PostOstrelGateways(params);
  return utils::ShowAnswer(result, json, UI, [this](const auto& record) { print(record); });
}

base::ErrorPtr Gateway::Delete(base::cli::Context& c) {
  if (c.Args().size() != 1) return GatewayIDRequired();
  const std::string id = c.Args().front();
  // The force flag skips the whole question. Without it, an unreadable reply ends with a failure
  // status, while a "no" prints "Aborted." and ends in success; in both cases no request is made.
  if (!c.Bool("force")) {
    auto answer =
        UI.Confirm(T("This will delete gateway {{.GatewayID}} and cannot be undone. Continue [y/N] ?", {{"GatewayID", utils::Shown(id)}}));
    // The error has to be tested before the value, as a failed read must not be taken for a "no".
    if (answer.err) return base::cli::NewExitError(answer.err->Message(), base::cli::kExitFailure);
    if (!answer.value) {
      UI.Say(T("Aborted."));
      return nullptr;
    }
  }
  UI.Say(T("Deleting gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
           utils::Who(Context, {{"GatewayID", id}})));
  client::gateway::DeleteOstrelGatewaysIDParams params;
  params.ID = id;
  params.Version = Version;
  auto result = Client->DeleteOstrelGatewaysID(params);
  // Returns before OK is printed, so the closing lines appear only after the service has accepted
  // the deletion.
  if (!result.ok()) return utils::FailGotError(result.error(), UI);
  UI.Ok();
  UI.Say(T("Gateway {{.GatewayID}} is deleted.", {{"GatewayID", utils::Shown(id)}}));
  return nullptr;
}

// Differs from Create in what it demands: the gateway identifier is positional, and the name may
// be absent.
base::ErrorPtr Gateway::Set(base::cli::Context& c) {
  if (c.Args().size() != 1) return GatewayIDRequired();
  const std::string id = c.Args().front();
  auto routing = utils::GetRouting(c);
  auto name = utils::GetName(c);  // not given: no new name
  const bool json = utils::IsJSONMode(c);
  // Routing goes into every update request, so the command cannot continue without a usable value.
  if (!routing.ok()) return utils::FailWithError(routing.error()->Message(), UI);

  if (!json) {
    UI.Say(T("Updating gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
             utils::Who(Context, {{"GatewayID", id}})));
  }
  client::gateway::PatchOstrelGatewaysIDParams params;
  params.Body.Global = *routing;
  // A failed name lookup is not an error here; it becomes an empty string, which stands for
  // leaving the name alone.
  params.Body.Name = name.ok() ? *name : std::string();
  params.ID = id;
  params.Version = Version;
  auto result = Client->PatchOstrelGatewaysID(params);
  return utils::ShowAnswer(result, json, UI, [this](const auto& record) { print(record); });
}

// Gives a single record a view of its own, then shares the row layout with the listing.
void Gateway::print(const models::Gateway& gateway) {
  sdk::terminal::KeyValueView table(UI.Writer());
  print(gateway, table);
}

void Gateway::print(const models::Gateway& gateway, sdk::terminal::KeyValueView& table) {
  const Labels& l = GatewayLabels();
  table.AddShown(l.gwID, gateway.ID);
  table.AddShown(l.gwCRN, gateway.Crn);
  table.AddShown(l.gwName, gateway.Name);
  // These are fixed words chosen from the Global flag, and they are not translated, unlike the
  // labels.
  table.Add(l.gwRouting, gateway.Global ? "global" : "local");
  table.AddShown(l.gwLocation, gateway.Location);
  // The view points into the temporary returned by HumanDate, which lives until the end of this
  // statement, so the two calls must stay in one expression.
  table.Add(l.gwCreated, utils::HumanDate(gateway.CreatedAt).view());
  // The resource group may be absent and must be tested before its ID is read. The view refers to
  // the gateway's own string without copying it.
  const std::string_view group = gateway.ResourceGroup ? std::string_view(gateway.ResourceGroup->ID) : "";
  // Added even when there is no group, with an empty value, so this view has the same eight calls
  // for every gateway.
  table.AddShown(l.gwRsGrpID, group);
  table.AddShown(l.gwStatus, gateway.Status);
  table.Print();
}

}  // namespace plugin::commands::gateways
