// The service's resources: gateways, their connections and the locations.
// Records are kept in creation order; `seq` numbers them for paging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace emulator {

struct Gateway {
  uint64_t seq = 0;
  std::string id;
  std::string account;
  std::string name;
  std::string location;
  std::string resource_group;
  std::string status;
  bool global = false;
  int64_t created_ms = 0;
};

struct Connection {
  uint64_t seq = 0;
  std::string id;
  std::string gateway_id;
  std::string name;
  std::string network_id;
  std::string network_type;
  std::string network_account;  // set for connections to another account's network
  std::string request_status;   // pending, approved, rejected; empty within one account
  std::string status;
};

struct LocalConnectionLocation {
  std::string name;
  std::string display_name;
  std::string type;
};

struct Location {
  std::string name;
  std::string billing_location;
  std::string type;
  std::vector<LocalConnectionLocation> local_connection_locations;
};

std::string GatewayCrn(const Gateway& gateway);
// The account of a CRN: the text between ":a/" and the next ':'; empty when
// there is no ":a/".
std::string AccountOfCrn(const std::string& crn);

// base_url is the emulator's own base, for the resource group's href.
nlohmann::ordered_json GatewayJson(const Gateway& gateway, const std::string& base_url);
nlohmann::ordered_json ConnectionJson(const Connection& connection);
nlohmann::ordered_json LocationSummaryJson(const Location& location);
nlohmann::ordered_json LocationDetailJson(const Location& location);

class Store {
 public:
  // The seeded locations and no gateways.
  void Seed();

  const std::vector<Gateway>& gateways() const { return gateways_; }
  const std::vector<Connection>& connections() const { return connections_; }
  const std::vector<Location>& locations() const { return locations_; }

  Gateway* FindGateway(const std::string& id);
  Connection* FindConnection(const std::string& gateway_id, const std::string& id);
  const Location* FindLocation(const std::string& name) const;
  bool HasConnections(const std::string& gateway_id) const;

  Gateway& AddGateway(Gateway gateway);
  Connection& AddConnection(Connection connection);
  void RemoveGateway(const std::string& id);
  void RemoveConnection(const std::string& gateway_id, const std::string& id);

 private:
  uint64_t next_seq_ = 1;
  std::vector<Gateway> gateways_;
  std::vector<Connection> connections_;
  std::vector<Location> locations_;
};

}  // namespace emulator
