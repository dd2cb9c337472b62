/*
 * Runs the two location queries and shows their answers as tables. The listing hands its texts,
 * the client call, the member that holds the items and a table callback to utils::RunListing. The
 * single-location command checks its argument, calls the client itself and passes the result to
 * utils::ShowAnswer, with print as the callback for the record. Both views take their labels from
 * LocationLabels.
 */
#include "plugin/commands/locations/locations.h"

#include <utility>

#include "models/list.h"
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

Locations NewLocations(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  return NewCommandObject<Locations>(ui, context, client::locations::NewClient);
}

base::ErrorPtr Locations::List(base::cli::Context& c) {
  auto announcement = [this] {
    return T("Listing Ostrel Service locations under account {{.AccountName}} as user {{.Username}}...",
             utils::Who(Context));
  };
  auto progress = [](size_t n) { return T("{{.Count}} locations so far…", {{"Count", std::to_string(n)}}); };
  // One table of every location, a row each.
  auto table = [this](const models::Pages<models::Locations>& locations) {
    const Labels& l = LocationLabels();
    auto out = UI.Table({l.locationName, l.locationType, l.billingLocation});
    locations.ForEach([&](const std::optional<models::Locations>& location) {
      // A null entry has no fields to read, so it gets no row.
      if (!location) return;
      out->Add({utils::Shown(location->Name), utils::Shown(location->Type),
                utils::Shown(location->BillingLocation)});
    });
    out->Print();
  };
  return utils::RunListing(*this, c,
                           {announcement, T("Failed to list Ostrel Service locations."),
                            T("No Ostrel Service locations were found."), progress},
                           client::locations::GetLocationsParams(),
                           &client::locations::LocationsClient::GetLocations,
                           &client::locations::GetLocationsOKBody::Locations, table);
}

base::ErrorPtr Locations::Get(base::cli::Context& c) {
  // No name and two or more names get the same message; as a usage error it makes the action
  // wrapper print the command's help.
  if (c.Args().size() != 1) {
    return errors::NewInvalidUsageError(T("{{.Input}} is required.", {{"Input", "NAME"}}));
  }
  const std::string name = c.Args().front();
  const bool json = utils::IsJSONMode(c);
  // In JSON mode this line is left out, so that it does not mix with the JSON output.
  if (!json) {
    UI.Say(T("Fetching information for location:{{.Location}} under account {{.AccountName}} as user {{.Username}}...",
             utils::Who(Context, {{"Location", name}})));
  }
  client::locations::GetLocationsNameParams params;
  params.Name = name;
  params.Version = Version;
  auto result = Client->GetLocationsName(params);
  // This prints only the failure heading; the failed result still goes on to ShowAnswer, whose
  // return value becomes the command's.
  if (!result.ok()) UI.Failed(T("Failed to retrieve information for the given location."));
  return utils::ShowAnswer(result, json, UI, [this](const auto& record) { print(record); });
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

  // Without a list the view ends after the heading; an empty list still reaches the final Print,
  // with no rows added.
  if (!location.LocalConnectionLocations) return;
  auto local = UI.Table({"", ""});
  for (const auto& item : *location.LocalConnectionLocations) {
    if (!item) continue;
    local->Add({l.localName, utils::Shown(item->Name)});
    local->Add({l.localType, utils::Shown(item->Type)});
    // The blank row closes each location's pair of rows, so two locations give six rows.
    local->Add({"", ""});
  }
  local->Print();
}

}  // namespace plugin::commands::locations
