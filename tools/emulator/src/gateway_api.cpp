// Gateways: list, create, read, update, delete.
#include <regex>

#include "paging.h"
#include "service_call.h"

namespace emulator {
namespace {

constexpr size_t kMaxNameLength = 63;

// Names need to be unique only within the caller's account and are compared exactly, including
// case. except_id leaves out the gateway being renamed; creation passes an empty id, to exclude
// none.
bool NameTaken(const ServiceCall& call, const std::string& name, const std::string& except_id) {
  for (const auto& g : call.state.store.gateways()) {
    if (g.account == call.caller.account && g.name == name && g.id != except_id) return true;
  }
  return false;
}

bool ValidName(const ServiceCall& call, const std::string& name, HttpResponse* error) {
  if (name.empty() || name.size() > kMaxNameLength) {
    *error = call.Error(400, {"invalid_field", "The name must have 1 to 63 characters.", "name", "field"});
    return false;
  }
  return true;
}

HttpResponse NameConflict(const ServiceCall& call, const std::string& name) {
  return call.Error(409, {"conflict", "A gateway named " + name + " already exists in this account.", "name",
                          "field"});
}

}  // namespace

HttpResponse ListGateways(const ServiceCall& call) {
  const auto params = ReadPageParams(call.query, call.state.settings.page_size);
  if (const auto* item = std::get_if<ServiceErrorItem>(&params)) return call.Error(400, *item);
  const auto& page = std::get<PageParams>(params);

  std::vector<const Gateway*> mine;
  // Kept in step with mine: entry i of both belongs to the same gateway, so the positions
  // SlicePage finds in seqs can be used to index mine.
  std::vector<uint64_t> seqs;
  for (const auto& g : call.state.store.gateways()) {
    if (g.account != call.caller.account) continue;
    mine.push_back(&g);
    seqs.push_back(g.seq);
  }
  const PageSlice slice = SlicePage(seqs, page);
  nlohmann::ordered_json body;
  // The count passed is that of all the caller's gateways, not of this page. Paging members are
  // added before the list so that they come first in the ordered JSON.
  AddPaging(body, call.state.base_url, "/v1/ostrel_gateways", page, slice, mine.size(), call.version);
  auto list = nlohmann::ordered_json::array();
  for (size_t i = slice.begin; i < slice.end; ++i) list.push_back(GatewayJson(*mine[i], call.state.base_url));
  body["ostrel_gateways"] = std::move(list);
  return call.Json(200, body);
}

HttpResponse CreateGateway(const ServiceCall& call) {
  HttpResponse error;
  const auto body = call.BodyObject(&error);
  if (!body) return error;

  Gateway g;
  bool has_name = false, has_location = false, has_global = false;
  // The checks stop at the first failure, so with several bad fields the answer names the earliest
  // in this order: name, location, global.
  if (!OptionalString(call, *body, "name", &g.name, &has_name, &error) ||
      !OptionalString(call, *body, "location", &g.location, &has_location, &error) ||
      !OptionalBool(call, *body, "global", &g.global, &has_global, &error)) {
    return error;
  }
  if (!has_name) return call.Error(400, {"missing_field", "The field name is required.", "name", "field"});
  if (!ValidName(call, g.name, &error)) return error;
  if (!has_location) {
    return call.Error(400, {"missing_field", "The field location is required.", "location", "field"});
  }
  // The caller's own group is the default. It stays when the body's member is absent, null, or an
  // object without an id, such as {}.
  g.resource_group = call.caller.resource_group;
  if (const auto rg = body->find("resource_group"); rg != body->end() && !rg->is_null()) {
    static const std::regex kUuid("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    // The id is looked up only in an object; for other types the end iterator stands in, and the
    // next test refuses them before it is used.
    const auto id = rg->is_object() ? rg->find("id") : rg->end();
    if (!rg->is_object() || (id != rg->end() && !id->is_string())) {
      return call.Error(400, {"invalid_field", "The resource group must be an object with an id.", "resource_group",
                              "field"});
    }
    if (id != rg->end()) {
      const std::string text = id->get<std::string>();
      if (!std::regex_match(text, kUuid)) {
        return call.Error(400, {"invalid_field", "The resource group id must be a UUID.", "resource_group.id",
                                "field"});
      }
      g.resource_group = text;
    }
  }
  // The order of the checks decides the answer: an unknown location gives 404 even if the name is
  // also taken, which would give 409.
  if (call.state.store.FindLocation(g.location) == nullptr) {
    return call.Error(404, {"not_found", "Location " + g.location + " was not found.", "location", "field"});
  }
  if (NameTaken(call, g.name, "")) return NameConflict(call, g.name);

  // The id is drawn only after all checks have passed, so a refused request does not use one up.
  g.id = call.state.ids.Next(IdKind::kGateway);
  g.account = call.caller.account;
  g.status = "available";
  g.created_ms = call.state.clock.NowMillis();
  // g is moved into the store, so the answer is built from the stored record that AddGateway
  // returns.
  const Gateway& created = call.state.store.AddGateway(std::move(g));
  return call.Json(201, GatewayJson(created, call.state.base_url));
}

HttpResponse GetGateway(const ServiceCall& call, const std::string& id) {
  // Reading goes through VisibleGateway, while update and delete go through OwnedGateway. A failed
  // lookup of either sort gives the same not-found answer.
  const Gateway* g = VisibleGateway(call, id);
  if (g == nullptr) return GatewayNotFound(call, id);
  return call.Json(200, GatewayJson(*g, call.state.base_url));
}

HttpResponse UpdateGateway(const ServiceCall& call, const std::string& id) {
  Gateway* g = OwnedGateway(call, id);
  if (g == nullptr) return GatewayNotFound(call, id);
  HttpResponse error;
  const auto body = call.BodyObject(&error);
  if (!body) return error;
  std::string name;
  bool global = false, has_name = false, has_global = false;
  // Both fields are read into locals before the gateway is touched, so a bad global does not leave
  // a new name behind.
  if (!OptionalString(call, *body, "name", &name, &has_name, &error) ||
      !OptionalBool(call, *body, "global", &global, &has_global, &error)) {
    return error;
  }
  if (has_name) {
    if (!ValidName(call, name, &error)) return error;
    // The gateway's own id is excluded, so sending its current name again is accepted and not a
    // conflict.
    if (NameTaken(call, name, id)) return NameConflict(call, name);
    g->name = name;
  }
  // The flag tells a given false from an absent field; without it, a rename alone would set global
  // to false.
  if (has_global) g->global = global;
  return call.Json(200, GatewayJson(*g, call.state.base_url));
}

HttpResponse DeleteGateway(const ServiceCall& call, const std::string& id) {
  const Gateway* g = OwnedGateway(call, id);
  if (g == nullptr) return GatewayNotFound(call, id);
  // Checked before removal so that no connection is left pointing to a gateway that is gone.
  if (call.state.store.HasConnections(id)) {
    return call.Error(409, {"conflict", "Gateway " + id + " still has connections; delete them first.", "id",
                            "parameter"});
  }
  call.state.store.RemoveGateway(id);
  return call.NoContent();
}

}  // namespace emulator
