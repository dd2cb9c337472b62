/*
 * Loads gateways and connections from a JSON document into the state and renders the state back as
 * JSON. Seed first builds and checks everything in local vectors, where a connection can refer to
 * a gateway of the same document by index. Only then does it draw ids and fill the store, so a
 * refused document changes neither. Seed and StateJson share GatewayState and ConnectionState,
 * which gives both answers the same record shape.
 */
#include "seeding.h"

#include <utility>
#include <vector>

namespace emulator {
namespace {

std::string Text(const nlohmann::json& j, const char* key, const std::string& fallback) {
  const auto it = j.find(key);
  // Missing and null both mean the fallback, while an empty string is returned as it is. An entry
  // that is not an object finds no key either, so it ends up failing the checks for required
  // names.
  if (it == j.end() || it->is_null()) return fallback;
  return it->get<std::string>();  // throws on a wrong type; caught by Seed
}

nlohmann::ordered_json GatewayState(const Gateway& g, const std::string& base_url) {
  nlohmann::ordered_json j;
  j["account"] = g.account;
  // The record needs a name of its own: items() only refers to it, and a temporary would be gone
  // before the loop ran. Setting account first puts it first in the output, because ordered_json
  // keeps insertion order.
  const auto record = GatewayJson(g, base_url);
  for (const auto& [k, v] : record.items()) j[k] = v;
  return j;
}

nlohmann::ordered_json ConnectionState(const Connection& c) {
  nlohmann::ordered_json j;
  j["gateway_id"] = c.gateway_id;
  const auto record = ConnectionJson(c);
  for (const auto& [k, v] : record.items()) j[k] = v;
  return j;
}

}  // namespace

std::variant<nlohmann::ordered_json, std::string> Seed(State& state, const nlohmann::json& doc) {
  if (!doc.is_object()) return std::string("the seed document must be a JSON object");
  std::vector<Gateway> gateways;
  std::vector<Connection> connections;
  // For each connection: the index of its gateway in `gateways`, or -1 when
  // it names a gateway that already exists.
  std::vector<long> connection_gateway;
  // Only the first letter of field counts: "id" compares ids, other text compares names. The first
  // match wins.
  const auto find_new = [&](const char* field, const std::string& value) -> long {
    for (size_t i = 0; i < gateways.size(); ++i) {
      if ((field[0] == 'i' ? gateways[i].id : gateways[i].name) == value) return static_cast<long>(i);
    }
    return -1;
  };
  // Ids are drawn only once the whole document checks out, so a rejected
  // document leaves the deterministic sequences untouched.
  try {
    for (const auto& item : doc.value("gateways", nlohmann::json::array())) {
      const std::string account = Text(item, "account", "");
      const std::string name = Text(item, "name", "");
      if (account.empty() || name.empty()) return std::string("a gateway needs account and name");
      // Unlike Text, value() throws on an explicit null, which is then reported as a wrong type.
      const int64_t count = item.value("count", int64_t{1});
      if (count < 1 || count > 10000) return std::string("count must be from 1 to 10000");
      const std::string location = Text(item, "location", "us-south");
      if (state.store.FindLocation(location) == nullptr) return "unknown location " + location;
      // All copies would otherwise carry the same id.
      if (count > 1 && item.contains("id")) return std::string("id and count > 1 exclude each other");
      std::string group = Text(item, "resource_group", "");
      // The first user of the account with a non-empty group supplies the default; after that
      // group is no longer empty and the rest are passed over.
      for (const auto& u : state.identity.users()) {
        if (group.empty() && u.account == account) group = u.resource_group;
      }
      for (int64_t i = 1; i <= count; ++i) {
        Gateway g;
        g.account = account;
        // A count of 3 with name gw gives gw-1, gw-2 and gw-3; a count of 1 keeps the plain name.
        g.name = count > 1 ? name + "-" + std::to_string(i) : name;
        g.location = location;
        g.global = item.value("global", false);
        g.status = Text(item, "status", "available");
        g.resource_group = group.empty() ? "00000000-0000-4000-8000-000000000000" : group;
        g.id = Text(item, "id", "");
        // Looks in the store and among the gateways built so far. Empty ids are skipped, since
        // several gateways may still be waiting for theirs.
        if (!g.id.empty() && (state.store.FindGateway(g.id) != nullptr || find_new("id", g.id) >= 0)) {
          return "gateway id " + g.id + " is taken";
        }
        gateways.push_back(std::move(g));
      }
    }
    for (const auto& item : doc.value("connections", nlohmann::json::array())) {
      Connection c;
      c.name = Text(item, "name", "");
      if (c.name.empty()) return std::string("a connection needs a name");
      const std::string gateway_id = Text(item, "gateway_id", "");
      const std::string gateway_name = Text(item, "gateway_name", "");
      long index = -1;
      const Gateway* g = nullptr;
      // An id takes precedence over a name and may refer to this document or the store; a name is
      // looked up in this document only. The index stays -1 for a gateway from the store.
      if (!gateway_id.empty()) {
        index = find_new("id", gateway_id);
        g = index >= 0 ? &gateways[static_cast<size_t>(index)] : state.store.FindGateway(gateway_id);
      } else if (!gateway_name.empty()) {
        index = find_new("name", gateway_name);
        if (index >= 0) g = &gateways[static_cast<size_t>(index)];
      }
      if (g == nullptr) return std::string("a connection names no known gateway (gateway_id or gateway_name)");
      // May still be empty when the gateway is new; the index stored below lets the second phase
      // fill it in.
      c.gateway_id = g->id;
      c.network_type = Text(item, "network_type", "vpc");
      c.network_id = Text(item, "network_id", "");
      const std::string network_account = AccountOfCrn(c.network_id);
      // The connection crosses accounts when the network's CRN names an account other than the
      // gateway's. A gateway of acct-demo with a network of acct-partner starts with both statuses
      // pending; a CRN without an account counts as the same account.
      const bool cross = !network_account.empty() && network_account != g->account;
      c.network_account = cross ? network_account : "";
      c.request_status = Text(item, "request_status", cross ? "pending" : "");
      c.status = Text(item, "status", cross ? "pending" : "attached");
      c.id = Text(item, "id", "");
      connections.push_back(std::move(c));
      connection_gateway.push_back(index);
    }
  } catch (const nlohmann::json::exception& e) {
    return std::string("a seed member has the wrong type: ") + e.what();
  }

  // Gateways get their ids before the connections that copy them, and in document order, so
  // deterministic numbering follows the document.
  for (auto& g : gateways) {
    if (g.id.empty()) g.id = state.ids.Next(IdKind::kGateway);
  }
  for (size_t i = 0; i < connections.size(); ++i) {
    if (connection_gateway[i] >= 0) connections[i].gateway_id = gateways[static_cast<size_t>(connection_gateway[i])].id;
    if (connections[i].id.empty()) connections[i].id = state.ids.Next(IdKind::kConnection);
  }
  nlohmann::ordered_json out;
  out["gateways"] = nlohmann::ordered_json::array();
  out["connections"] = nlohmann::ordered_json::array();
  for (auto& g : gateways) {
    g.created_ms = state.clock.NowMillis();
    // Renders what the store returns, because the local gateway has been moved from. The id must
    // already have been copied to its connections by now.
    out["gateways"].push_back(GatewayState(state.store.AddGateway(std::move(g)), state.base_url));
  }
  for (auto& c : connections) out["connections"].push_back(ConnectionState(state.store.AddConnection(std::move(c))));
  return out;
}

// Covers everything in the store, whether or not it came from Seed, in the store's own order.
nlohmann::ordered_json StateJson(const State& state) {
  nlohmann::ordered_json out;
  out["gateways"] = nlohmann::ordered_json::array();
  out["connections"] = nlohmann::ordered_json::array();
  for (const auto& g : state.store.gateways()) out["gateways"].push_back(GatewayState(g, state.base_url));
  for (const auto& c : state.store.connections()) out["connections"].push_back(ConnectionState(c));
  return out;
}

}  // namespace emulator
