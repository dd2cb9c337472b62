// The parameter records of the connection operations. Each one is also the
// operation's request builder: it fills {gateway_id} and then {id} in the
// absolute URL (each percent-escaped as one path segment) and adds the query
// parameters and the JSON body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "client/api_client.h"
#include "models/bodies/connection_bodies.h"

namespace client::connection {

using models::bodies::PatchOstrelGatewaysGatewayIDConnectionsIDBody;
using models::bodies::PostOstrelGatewaysGatewayIDConnectionsBody;
using models::bodies::PostOstrelGatewaysGatewayIDConnectionsIDActionsBody;

// GET /ostrel_gateways/{gateway_id}/connections
struct GetOstrelGatewaysGatewayIDConnectionsParams : RequestBuilder {
  std::string GatewayID;
  std::optional<int32_t> Limit;
  std::optional<std::string> Start;  // paging token
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// GET /ostrel_gateways/{gateway_id}/connections/{id}
struct GetOstrelGatewaysGatewayIDConnectionsIDParams : RequestBuilder {
  std::string GatewayID;
  std::string ID;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// POST /ostrel_gateways/{gateway_id}/connections
struct PostOstrelGatewaysGatewayIDConnectionsParams : RequestBuilder {
  PostOstrelGatewaysGatewayIDConnectionsBody Body;
  std::string GatewayID;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// PATCH /ostrel_gateways/{gateway_id}/connections/{id}
struct PatchOstrelGatewaysGatewayIDConnectionsIDParams : RequestBuilder {
  PatchOstrelGatewaysGatewayIDConnectionsIDBody Body;
  std::string GatewayID;
  std::string ID;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// DELETE /ostrel_gateways/{gateway_id}/connections/{id}
struct DeleteOstrelGatewaysGatewayIDConnectionsIDParams : RequestBuilder {
  std::string GatewayID;
  std::string ID;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// POST /ostrel_gateways/{gateway_id}/connections/{id}/actions
struct PostOstrelGatewaysGatewayIDConnectionsIDActionsParams : RequestBuilder {
  PostOstrelGatewaysGatewayIDConnectionsIDActionsBody Body;
  std::string GatewayID;
  std::string ID;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

}  // namespace client::connection
