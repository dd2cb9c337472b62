#include "plugin/commands/locations/locations.h"

#include <utility>

#include "base/json_writer.h"
#include "models/list.h"
#include "plugin/commands/gateways/endpoint.h"
#include "plugin/commands/locations/labels.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/i18n.h"
#include "plugin/utils/listing.h"
#include "plugin/utils/utils.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/ui.h"

namespace plugin::commands::locations {

using plugin::i18n::T;

namespace {

// Account and user of the announcements, in the entity colour.
i18n::Args Who(sdk::plugin::PluginContext& context) {
  return {{"AccountName", utils::ShownEntity(context.CurrentAccount().Name)},
          {"Username", utils::ShownEntity(context.UserEmail())}};
}

}  // namespace

Locations::Locations(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context,
                     std::unique_ptr<client::locations::LocationsClient> client, std::string version)
    : UI(ui), Context(context), Client(std::move(client)), Version(std::move(version)) {}

Locations NewLocations(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  return Locations(ui, context, client::locations::NewClient(context, nullptr, gateways::ServiceBaseURL()),
                   gateways::ServiceVersion());
}

base::ErrorPtr Locations::List(base::cli::Context& c) {
  const bool json = utils::IsJSONMode(c);
  if (!json) {
    UI.Say(T("Listing Ostrel Service locations under account {{.AccountName}} as user {{.Username}}...", Who(Context)));
  }

  models::Pages<models::Locations> locations;
  const utils::Listing listing{T("Failed to list Ostrel Service locations."), [](size_t n) {
                                 return T("{{.Count}} locations so far…", {{"Count", std::to_string(n)}});
                               }};
  auto fetch = [&](const std::string& start) -> base::Result<utils::PageSeen> {
    client::locations::GetLocationsParams params;
    params.Start = start;
    params.Version = Version;
    auto page = Client->GetLocations(params);
    if (!page.ok()) return page.error();
    return utils::KeepPage(locations, page->Payload.Locations, page->Payload.Next);
  };
  if (base::ErrorPtr err = utils::ReadAllPages(UI, listing, fetch)) return err;

  const std::string none = T("No Ostrel Service locations were found.");
  if (auto shown = utils::ShowUnlessRecords(json, locations, UI, none)) return *shown;
  const Labels& l = LocationLabels();
  auto table = UI.Table({l.locationName, l.locationType, l.billingLocation});
  locations.ForEach([&](const std::optional<models::Locations>& location) {
    if (location) table->Add({utils::Shown(location->Name), utils::Shown(location->Type), utils::Shown(location->BillingLocation)});
  });
  table->Print();
  return nullptr;
}

base::ErrorPtr Locations::Get(base::cli::Context& c) {
  if (c.Args().size() != 1) {
    return errors::NewInvalidUsageError(T("{{.Input}} is required.", {{"Input", "NAME"}}));
  }
  const std::string name = c.Args().front();
  const bool json = utils::IsJSONMode(c);
  if (!json) {
    i18n::Args args = Who(Context);
    args["Location"] = utils::ShownEntity(name);
    UI.Say(T("Fetching information for location:{{.Location}} under account {{.AccountName}} as user {{.Username}}...",
             args));
  }
  client::locations::GetLocationsNameParams params;
  params.Name = name;
  params.Version = Version;
  auto result = Client->GetLocationsName(params);
  if (!result.ok()) {
    UI.Failed(T("Failed to retrieve information for the given location."));
    return utils::FailGotError(result.error(), UI);
  }
  if (json) {
    base::json::Writer w("    ");
    result->Payload.Encode(w);
    return utils::WriteJSON(w.Take(), UI);
  }
  UI.Ok();
  print(result->Payload);
  return nullptr;
}

void Locations::print(const models::LocationDetail& location) {
  const Labels& l = LocationLabels();
  auto table = UI.Table({"", ""});
  table->Add({l.localName, utils::Shown(location.Name)});
  table->Add({l.localType, utils::Shown(location.Type)});
  table->Add({l.billingLocation, utils::Shown(location.BillingLocation)});
  table->Add({"", ""});
  table->Print();

  UI.Table({"Local Connection Locations:", ""})->Print();

  if (!location.LocalConnectionLocations) return;
  auto local = UI.Table({"", ""});
  for (const auto& item : *location.LocalConnectionLocations) {
    if (!item) continue;
    local->Add({l.localName, utils::Shown(item->Name)});
    local->Add({l.localType, utils::Shown(item->Type)});
    local->Add({"", ""});
  }
  local->Print();
}

}  // namespace plugin::commands::locations
