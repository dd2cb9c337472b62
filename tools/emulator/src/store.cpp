/*
 * Keeps gateways, connections and locations in plain vectors and renders them as JSON. Lookups are
 * linear scans that return pointers into those vectors, so adding, removing or seeding can
 * invalidate a pointer obtained earlier. Nothing here locks or checks access; both are left to the
 * callers.
 */
#include "store.h"

#include <algorithm>

#include "clock.h"

namespace emulator {

std::string GatewayCrn(const Gateway& gateway) {
  return "crn:v1:quorvel:public:ostrel-gateway:global:a/" + gateway.account + "::gateway:" + gateway.id;
}

// Reverses GatewayCrn for the account: in "...:global:a/abc::gateway:g1" the search stops at the
// first colon after "abc". Without a later colon, the rest of the text is the account.
std::string AccountOfCrn(const std::string& crn) {
  const size_t start = crn.find(":a/");
  if (start == std::string::npos) return {};
  const size_t from = start + 3;
  const size_t end = crn.find(':', from);
  return crn.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Keys appear in the answer in the order they are assigned, because ordered_json keeps insertion
// order. The account shows only inside the crn.
nlohmann::ordered_json GatewayJson(const Gateway& gateway, const std::string& base_url) {
  nlohmann::ordered_json j;
  j["created_at"] = FormatTimestamp(gateway.created_ms);
  j["crn"] = GatewayCrn(gateway);
  j["global"] = gateway.global;
  j["id"] = gateway.id;
  j["location"] = gateway.location;
  j["name"] = gateway.name;
  j["resource_group"] = {{"href", base_url + "/v2/resource_groups/" + gateway.resource_group},
                         {"id", gateway.resource_group}};
  j["status"] = gateway.status;
  return j;
}

// Empty optional values are left out altogether, so a client sees a missing key and not an empty
// string.
nlohmann::ordered_json ConnectionJson(const Connection& connection) {
  nlohmann::ordered_json j;
  j["id"] = connection.id;
  j["name"] = connection.name;
  if (!connection.network_account.empty()) j["network_account_id"] = connection.network_account;
  if (!connection.network_id.empty()) j["network_id"] = connection.network_id;
  j["network_type"] = connection.network_type;
  if (!connection.request_status.empty()) j["request_status"] = connection.request_status;
  j["status"] = connection.status;
  return j;
}

nlohmann::ordered_json LocationSummaryJson(const Location& location) {
  nlohmann::ordered_json j;
  j["billing_location"] = location.billing_location;
  j["name"] = location.name;
  j["type"] = location.type;
  return j;
}

nlohmann::ordered_json LocationDetailJson(const Location& location) {
  nlohmann::ordered_json j;
  j["billing_location"] = location.billing_location;
  auto locals = nlohmann::ordered_json::array();
  for (const auto& l : location.local_connection_locations) {
    nlohmann::ordered_json item;
    item["display_name"] = l.display_name;
    item["name"] = l.name;
    item["type"] = l.type;
    locals.push_back(std::move(item));
  }
  j["local_connection_locations"] = std::move(locals);
  j["name"] = location.name;
  j["type"] = location.type;
  return j;
}

// Also restarts the numbering, so a reseeded store hands out the same seq values again. The
// initializers follow the field order of the structs: name, billing location, type, then the local
// entries as name, display name, type.
void Store::Seed() {
  next_seq_ = 1;
  gateways_.clear();
  connections_.clear();
  locations_ = {
      {"us-south",
       "us",
       "region",
       {{"dal10", "Dallas 10", "classic"}, {"dal12", "Dallas 12", "classic"}, {"us-south", "Dallas", "vpc"}}},
      {"us-east", "us", "region", {{"wdc04", "Washington DC 4", "classic"}, {"us-east", "Washington DC", "vpc"}}},
      {"eu-de", "eu", "region", {{"fra02", "Frankfurt 2", "classic"}, {"eu-de", "Frankfurt", "vpc"}}},
      {"jp-tok", "ap", "region", {{"tok02", "Tokyo 2", "classic"}, {"jp-tok", "Tokyo", "vpc"}}},
  };
}

Gateway* Store::FindGateway(const std::string& id) {
  for (auto& g : gateways_) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

// Both ids must match: a connection asked for under another gateway is not found.
Connection* Store::FindConnection(const std::string& gateway_id, const std::string& id) {
  for (auto& c : connections_) {
    if (c.gateway_id == gateway_id && c.id == id) return &c;
  }
  return nullptr;
}

const Location* Store::FindLocation(const std::string& name) const {
  for (const auto& l : locations_) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

bool Store::HasConnections(const std::string& gateway_id) const {
  return std::any_of(connections_.begin(), connections_.end(),
                     [&](const Connection& c) { return c.gateway_id == gateway_id; });
}

// Overwrites any seq the caller set. Gateways and connections share one counter, so a gateway, a
// connection and a second gateway get 1, 2 and 3: values rise within each list but may have gaps.
// The returned reference holds only until the list next changes.
Gateway& Store::AddGateway(Gateway gateway) {
  gateway.seq = next_seq_++;
  gateways_.push_back(std::move(gateway));
  return gateways_.back();
}

Connection& Store::AddConnection(Connection connection) {
  connection.seq = next_seq_++;
  connections_.push_back(std::move(connection));
  return connections_.back();
}

// Leaves the gateway's connections in place; HasConnections tells beforehand whether there are
// some. An unknown id changes nothing.
void Store::RemoveGateway(const std::string& id) {
  std::erase_if(gateways_, [&](const Gateway& g) { return g.id == id; });
}

void Store::RemoveConnection(const std::string& gateway_id, const std::string& id) {
  std::erase_if(connections_, [&](const Connection& c) { return c.gateway_id == gateway_id && c.id == id; });
}

}  // namespace emulator
