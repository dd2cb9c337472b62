// Connections of a gateway: list, create, read, update, delete, and the
// approve/reject actions on a request from another account.
#include "paging.h"
#include "service_call.h"

namespace emulator {
namespace {

HttpResponse ConnectionNotFound(const ServiceCall& call, const std::string& id) {
  return call.Error(404, {"not_found", "Connection " + id + " was not found.", "id", "parameter"});
}

// The account that owns the network of a connection: its network account
// when it leads to another account, else the gateway's.
std::string NetworkOwner(const Connection& c, const Gateway& g) {
  // CreateConnection fills network_account only when the owner differs from the gateway's account,
  // so empty means the gateway's own.
  return c.network_account.empty() ? g.account : c.network_account;
}

}  // namespace

// Filters the store's connections down to one gateway, then lets SlicePage choose the range to
// show from their sequence numbers.
HttpResponse ListConnections(const ServiceCall& call, const std::string& gateway_id) {
  if (OwnedGateway(call, gateway_id) == nullptr) return GatewayNotFound(call, gateway_id);
  const auto params = ReadPageParams(call.query, call.state.settings.page_size);
  if (const auto* item = std::get_if<ServiceErrorItem>(&params)) return call.Error(400, *item);
  const auto& page = std::get<PageParams>(params);

  // items and seqs grow in step, so the slice computed from seqs indexes items directly. The
  // pointers refer to records in the store, which must not change before the list is built.
  std::vector<const Connection*> items;
  std::vector<uint64_t> seqs;
  for (const auto& c : call.state.store.connections()) {
    if (c.gateway_id != gateway_id) continue;
    items.push_back(&c);
    seqs.push_back(c.seq);
  }
  const PageSlice slice = SlicePage(seqs, page);
  nlohmann::ordered_json body;
  auto list = nlohmann::ordered_json::array();
  for (size_t i = slice.begin; i < slice.end; ++i) list.push_back(ConnectionJson(*items[i]));
  body["connections"] = std::move(list);
  AddPaging(body, call.state.base_url, "/v1/ostrel_gateways/" + PercentEncode(gateway_id) + "/connections", page,
            slice, items.size(), call.version);
  return call.Json(200, body);
}

// Checks the body field by field and then against the gateway's other connections; nothing is
// stored until all checks have passed. The account that owns the network decides whether the
// connection is attached at once or has to wait for approval.
HttpResponse CreateConnection(const ServiceCall& call, const std::string& gateway_id) {
  const Gateway* g = OwnedGateway(call, gateway_id);
  if (g == nullptr) return GatewayNotFound(call, gateway_id);
  HttpResponse error;
  const auto body = call.BodyObject(&error);
  if (!body) return error;

  Connection c;
  bool has_name = false, has_type = false, has_network = false;
  if (!OptionalString(call, *body, "name", &c.name, &has_name, &error) ||
      !OptionalString(call, *body, "network_type", &c.network_type, &has_type, &error) ||
      !OptionalString(call, *body, "network_id", &c.network_id, &has_network, &error)) {
    return error;
  }
  // A missing name and an empty one get the same error here, whereas UpdateConnection accepts a
  // missing name and refuses an empty one.
  if (!has_name || c.name.empty()) {
    return call.Error(400, {"missing_field", "The field name is required.", "name", "field"});
  }
  if (!has_type) {
    return call.Error(400, {"missing_field", "The field network_type is required.", "network_type", "field"});
  }
  if (c.network_type != "vpc" && c.network_type != "classic") {
    return call.Error(400, {"invalid_field", "The network type must be one of vpc, classic.", "network_type",
                            "field"});
  }
  // The account is read out of the network's CRN. A VPC must yield one; a classic network may
  // leave it out and then counts as belonging to the gateway's account.
  const std::string network_account = AccountOfCrn(c.network_id);
  if (c.network_type == "vpc" && (c.network_id.empty() || network_account.empty())) {
    return call.Error(400, {"invalid_field",
                            "A VPC connection needs the network's CRN (crn:v1:...:a/<account>::vpc:<id>).",
                            "network_id", "field"});
  }
  const std::string owner = network_account.empty() ? g->account : network_account;
  for (const auto& other : call.state.store.connections()) {
    if (other.gateway_id != gateway_id) continue;
    // A VPC is compared by its network_id, a classic network by its owning account. So a gateway
    // of account A can hold one classic connection for A and another for B, but a second one for A
    // is a conflict.
    const bool same_vpc = c.network_type == "vpc" && other.network_id == c.network_id;
    const bool same_classic = c.network_type == "classic" && other.network_type == "classic" &&
                              NetworkOwner(other, *g) == owner;
    if (same_vpc || same_classic) {
      return call.Error(409, {"conflict", "The gateway already has a connection to this network.", "network_id",
                              "field"});
    }
  }
  c.gateway_id = gateway_id;
  // The id is drawn after the last check, so a refused request uses none up.
  c.id = call.state.ids.Next(IdKind::kConnection);
  // A network of another account starts as a pending request, which that account settles through
  // ConnectionAction.
  if (owner != g->account) {
    c.network_account = owner;
    c.request_status = "pending";
    c.status = "pending";
  } else {
    c.status = "attached";
  }
  // c is moved from here, so the answer is built from the stored record.
  const Connection& created = call.state.store.AddConnection(std::move(c));
  return call.Json(201, ConnectionJson(created));
}

HttpResponse GetConnection(const ServiceCall& call, const std::string& gateway_id, const std::string& id) {
  const Gateway* g = VisibleGateway(call, gateway_id);
  if (g == nullptr) return GatewayNotFound(call, gateway_id);
  const Connection* c = call.state.store.FindConnection(gateway_id, id);
  // Two accounts may read a connection: the gateway's and the one recorded as the network's. Any
  // other caller gets the same 404 as for an unknown id.
  if (c == nullptr || (g->account != call.caller.account && c->network_account != call.caller.account)) {
    return ConnectionNotFound(call, id);
  }
  return call.Json(200, ConnectionJson(*c));
}

HttpResponse UpdateConnection(const ServiceCall& call, const std::string& gateway_id, const std::string& id) {
  if (OwnedGateway(call, gateway_id) == nullptr) return GatewayNotFound(call, gateway_id);
  // This points at the stored record, so assigning the name below is the whole update.
  Connection* c = call.state.store.FindConnection(gateway_id, id);
  if (c == nullptr) return ConnectionNotFound(call, id);
  HttpResponse error;
  const auto body = call.BodyObject(&error);
  if (!body) return error;
  std::string name;
  bool has_name = false;
  if (!OptionalString(call, *body, "name", &name, &has_name, &error)) return error;
  // A body without a name changes nothing and is answered with the connection as it stands.
  if (has_name) {
    if (name.empty()) return call.Error(400, {"invalid_field", "The name must not be empty.", "name", "field"});
    c->name = name;
  }
  return call.Json(200, ConnectionJson(*c));
}

HttpResponse DeleteConnection(const ServiceCall& call, const std::string& gateway_id, const std::string& id) {
  if (OwnedGateway(call, gateway_id) == nullptr) return GatewayNotFound(call, gateway_id);
  // Looked up first so that an unknown id, or a second delete of the same one, is answered with
  // 404 instead of 204.
  if (call.state.store.FindConnection(gateway_id, id) == nullptr) return ConnectionNotFound(call, id);
  call.state.store.RemoveConnection(gateway_id, id);
  return call.NoContent();
}

// Settles a pending request. The gateway only has to be visible to the caller, not owned, because
// the decision belongs to the network's owner, who may be on another account.
HttpResponse ConnectionAction(const ServiceCall& call, const std::string& gateway_id, const std::string& id) {
  const Gateway* g = VisibleGateway(call, gateway_id);
  if (g == nullptr) return GatewayNotFound(call, gateway_id);
  Connection* c = call.state.store.FindConnection(gateway_id, id);
  if (c == nullptr) return ConnectionNotFound(call, id);
  HttpResponse error;
  const auto body = call.BodyObject(&error);
  if (!body) return error;
  std::string action;
  bool has_action = false;
  if (!OptionalString(call, *body, "action", &action, &has_action, &error)) return error;
  if (action != "approve" && action != "reject") {
    return call.Error(400, {"invalid_field", "The action must be one of approve, reject.", "action", "field"});
  }
  // Ownership is checked before the request's state, so a caller who may not decide gets 403
  // whether or not a request is pending.
  if (NetworkOwner(*c, *g) != call.caller.account) {
    return call.Error(403, {"forbidden", "Only the account that owns the network can " + action +
                                             " connection " + id + ".",
                            "", ""});
  }
  // Both outcomes below leave the pending state, so a request is decided once: approving it again,
  // or rejecting it after approval, gives 409.
  if (c->request_status != "pending") {
    return call.Error(409, {"conflict", "Connection " + id + " has no pending request.", "id", "parameter"});
  }
  // request_status keeps the decision while status tells whether the connection is in use, so the
  // two must change together.
  if (action == "approve") {
    c->request_status = "approved";
    c->status = "attached";
  } else {
    c->request_status = "rejected";
    c->status = "rejected";
  }
  return call.NoContent();
}

}  // namespace emulator
