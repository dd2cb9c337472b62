#include "plugin/commands/gateways/gateway.h"

#include <utility>
#include <vector>

#include "base/cli/exit_error.h"
#include "base/json_writer.h"
#include "models/list.h"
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

// Account and user of the announcements, in the entity colour.
i18n::Args Who(sdk::plugin::PluginContext& context) {
  return {{"AccountName", utils::ShownEntity(context.CurrentAccount().Name)},
          {"Username", utils::ShownEntity(context.UserEmail())}};
}

i18n::Args With(i18n::Args args, const std::string& key, const std::string& value) {
  args[key] = value;
  return args;
}

base::ErrorPtr GatewayIDRequired() {
  return errors::NewInvalidUsageError(T("{{.Input}} is required.", {{"Input", "GATEWAY_ID"}}));
}

template <class R>
std::string EncodeJSON(const R& record) {
  base::json::Writer w("    ");
  record.Encode(w);
  return w.Take();
}

}  // namespace

Gateway::Gateway(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context,
                 std::unique_ptr<client::gateway::GatewayClient> client, std::string version)
    : UI(ui), Context(context), Client(std::move(client)), Version(std::move(version)) {}

Gateway NewGateway(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  return Gateway(ui, context, client::gateway::NewClient(context, nullptr, ServiceBaseURL()), ServiceVersion());
}

base::ErrorPtr Gateway::List(base::cli::Context& c) {
  const bool json = utils::IsJSONMode(c);
  if (!json) UI.Say(T("Listing gateways under account {{.AccountName}} as user {{.Username}}...", Who(Context)));

  models::Pages<models::Gateway> gateways;
  const utils::Listing listing{T("Failed to list gateways."), [](size_t n) {
                                 return T("{{.Count}} gateways so far…", {{"Count", std::to_string(n)}});
                               }};
  auto fetch = [&](const std::string& start) -> base::Result<utils::PageSeen> {
    client::gateway::GetOstrelGatewaysParams params;
    params.Limit = 0;
    params.Start = start;
    params.Version = Version;
    auto page = Client->GetOstrelGateways(params);
    if (!page.ok()) return page.error();
    return utils::KeepPage(gateways, page->Payload.OstrelGateways, page->Payload.Next);
  };
  if (base::ErrorPtr err = utils::ReadAllPages(UI, listing, fetch)) return err;

  const std::string none = T("No gateways were found.");
  if (auto shown = utils::ShowUnlessRecords(json, gateways, UI, none)) return *shown;
  utils::PrintRecordTables(UI, gateways, [this](const models::Gateway& record, sdk::terminal::PrintableTable& table) {
    print(record, table);
  });
  return nullptr;
}

base::ErrorPtr Gateway::Get(base::cli::Context& c) {
  if (c.Args().size() != 1) return GatewayIDRequired();
  const std::string id = c.Args().front();
  const bool json = utils::IsJSONMode(c);
  if (!json) {
    UI.Say(T("Listing gateway for GatewayID: {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
             With(Who(Context), "GatewayID", utils::ShownEntity(id))));
  }
  client::gateway::GetOstrelGatewaysIDParams params;
  params.ID = id;
  params.Version = Version;
  auto result = Client->GetOstrelGatewaysID(params);
  if (!result.ok()) return utils::FailGotError(result.error(), UI);
  if (json) return utils::WriteJSON(EncodeJSON(result->Payload), UI);
  UI.Ok();
  print(result->Payload);
  return nullptr;
}

base::ErrorPtr Gateway::Create(base::cli::Context& c) {
  auto routing = utils::GetRouting(c);
  auto location = utils::GetLocation(c);
  auto name = utils::GetName(c);
  const std::string resource_group = utils::GetResourceGroupID(c);
  const bool json = utils::IsJSONMode(c);
  if (!routing.ok()) return utils::FailWithError(routing.error()->Message(), UI);
  std::vector<std::string> missing;
  if (!location.ok()) missing.push_back("location");
  if (!name.ok()) missing.push_back("name");
  if (!missing.empty()) return errors::NewMissingMultipleFlagsError(missing);

  if (!json) UI.Say(T("Creating gateway under account {{.AccountName}} as user {{.Username}}...", Who(Context)));
  client::gateway::PostOstrelGatewaysParams params;
  params.Body.Global = *routing;
  params.Body.Location = *location;
  params.Body.Name = *name;
  if (!resource_group.empty()) {
    params.Body.ResourceGroup = client::gateway::PostOstrelGatewaysParamsBodyResourceGroup{resource_group};
  }
  params.Version = Version;
  auto result = Client->PostOstrelGateways(params);
  if (!result.ok()) return utils::FailGotError(result.error(), UI);
  if (json) return utils::WriteJSON(EncodeJSON(result->Payload), UI);
  UI.Ok();
  print(result->Payload);
  return nullptr;
}

base::ErrorPtr Gateway::Delete(base::cli::Context& c) {
  if (c.Args().size() != 1) return GatewayIDRequired();
  const std::string id = c.Args().front();
  if (!c.Bool("force")) {
    auto answer =
        UI.Confirm(T("This will delete gateway {{.GatewayID}} and cannot be undone. Continue [y/N] ?", {{"GatewayID", utils::Shown(id)}}));
    if (answer.err) return base::cli::NewExitError(answer.err->Message(), base::cli::kExitFailure);
    if (!answer.value) {
      UI.Say(T("Aborted."));
      return nullptr;
    }
  }
  UI.Say(T("Deleting gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
           With(Who(Context), "GatewayID", utils::ShownEntity(id))));
  client::gateway::DeleteOstrelGatewaysIDParams params;
  params.ID = id;
  params.Version = Version;
  auto result = Client->DeleteOstrelGatewaysID(params);
  if (!result.ok()) return utils::FailGotError(result.error(), UI);
  UI.Ok();
  UI.Say(T("Gateway {{.GatewayID}} is deleted.", {{"GatewayID", utils::Shown(id)}}));
  return nullptr;
}

base::ErrorPtr Gateway::Set(base::cli::Context& c) {
  if (c.Args().size() != 1) return GatewayIDRequired();
  const std::string id = c.Args().front();
  auto routing = utils::GetRouting(c);
  auto name = utils::GetName(c);  // not given: no new name
  const bool json = utils::IsJSONMode(c);
  if (!routing.ok()) return utils::FailWithError(routing.error()->Message(), UI);

  if (!json) {
    UI.Say(T("Updating gateway {{.GatewayID}} under account {{.AccountName}} as user {{.Username}}...",
             With(Who(Context), "GatewayID", utils::ShownEntity(id))));
  }
  client::gateway::PatchOstrelGatewaysIDParams params;
  params.Body.Global = *routing;
  params.Body.Name = name.ok() ? *name : std::string();
  params.ID = id;
  params.Version = Version;
  auto result = Client->PatchOstrelGatewaysID(params);
  if (!result.ok()) return utils::FailGotError(result.error(), UI);
  if (json) return utils::WriteJSON(EncodeJSON(result->Payload), UI);
  UI.Ok();
  print(result->Payload);
  return nullptr;
}

void Gateway::print(const models::Gateway& gateway) { print(gateway, UI.Writer()); }

void Gateway::print(const models::Gateway& gateway, sdk::terminal::Writer& out) {
  sdk::terminal::PrintableTable table(out, {"", ""});
  print(gateway, table);
}

void Gateway::print(const models::Gateway& gateway, sdk::terminal::PrintableTable& table) {
  const Labels& l = GatewayLabels();
  table.Restart();
  table.Add({l.gwID, utils::Shown(gateway.ID)});
  table.Add({l.gwCRN, utils::Shown(gateway.Crn)});
  table.Add({l.gwName, utils::Shown(gateway.Name)});
  table.Add({l.gwRouting, gateway.Global ? "global" : "local"});
  table.Add({l.gwLocation, utils::Shown(gateway.Location)});
  table.Add({l.gwCreated, utils::HumanizeDate(gateway.CreatedAt)});
  table.Add({l.gwRsGrpID, gateway.ResourceGroup ? utils::Shown(gateway.ResourceGroup->ID) : std::string()});
  table.Add({l.gwStatus, utils::Shown(gateway.Status)});
  table.Print();
}

}  // namespace plugin::commands::gateways
