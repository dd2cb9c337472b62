/*
 * Turns each connection params record into the variable parts of its request. PopulatePath
 * replaces the placeholders in the absolute URL, and PopulateRequest adds the version or paging
 * query and, for create, rename and actions, the JSON body. The records are not changed by either
 * call, so one can be used for several requests. Nothing here checks the values, and
 * PopulateRequest returns null, meaning no error, in every case.
 */
#include "client/connection/params.h"

#include "client/operation.h"

namespace client::connection {
namespace {

// For paths under a gateway's collection, which have no {id} to fill.
std::string FillGateway(const std::string& url, const std::string& gateway_id) {
  return ReplacePathParam(url, "{gateway_id}", gateway_id);
}

// {gateway_id} is filled before {id}.
std::string FillGatewayAndID(const std::string& url, const std::string& gateway_id, const std::string& id) {
  // The two replacements cannot disturb each other's placeholder: the opening brace is part of the
  // search text, so "{id}" does not match inside "{gateway_id}". With "g1" and "c2",
  // "/ostrel_gateways/{gateway_id}/connections/{id}" becomes "/ostrel_gateways/g1/connections/c2".
  return ReplacePathParam(FillGateway(url, gateway_id), "{id}", id);
}

}  // namespace

std::string GetOstrelGatewaysGatewayIDConnectionsParams::PopulatePath(const std::string& url) const {
  return FillGateway(url, GatewayID);
}
base::ErrorPtr GetOstrelGatewaysGatewayIDConnectionsParams::PopulateRequest(sdk::rest::Request& request) const {
  // The only connection request with paging; Limit and Start are passed on as optionals, so an
  // unset one stays distinguishable from zero or an empty token.
  AddPagingQuery(request, Limit, Start, Version);
  return nullptr;
}

std::string GetOstrelGatewaysGatewayIDConnectionsIDParams::PopulatePath(const std::string& url) const {
  return FillGatewayAndID(url, GatewayID, ID);
}
base::ErrorPtr GetOstrelGatewaysGatewayIDConnectionsIDParams::PopulateRequest(sdk::rest::Request& request) const {
  AddVersionQuery(request, Version);
  return nullptr;
}

std::string PostOstrelGatewaysGatewayIDConnectionsParams::PopulatePath(const std::string& url) const {
  return FillGateway(url, GatewayID);
}
base::ErrorPtr PostOstrelGatewaysGatewayIDConnectionsParams::PopulateRequest(sdk::rest::Request& request) const {
  AddVersionQuery(request, Version);
  SetJSONBody(request, Body);
  return nullptr;
}

std::string PatchOstrelGatewaysGatewayIDConnectionsIDParams::PopulatePath(const std::string& url) const {
  return FillGatewayAndID(url, GatewayID, ID);
}
base::ErrorPtr PatchOstrelGatewaysGatewayIDConnectionsIDParams::PopulateRequest(sdk::rest::Request& request) const {
  AddVersionQuery(request, Version);
  SetJSONBody(request, Body);
  return nullptr;
}

std::string DeleteOstrelGatewaysGatewayIDConnectionsIDParams::PopulatePath(const std::string& url) const {
  return FillGatewayAndID(url, GatewayID, ID);
}
base::ErrorPtr DeleteOstrelGatewaysGatewayIDConnectionsIDParams::PopulateRequest(sdk::rest::Request& request) const {
  // DELETE sends no body; the path alone names what is removed.
  AddVersionQuery(request, Version);
  return nullptr;
}

std::string PostOstrelGatewaysGatewayIDConnectionsIDActionsParams::PopulatePath(const std::string& url) const {
  return FillGatewayAndID(url, GatewayID, ID);
}
base::ErrorPtr PostOstrelGatewaysGatewayIDConnectionsIDActionsParams::PopulateRequest(
    sdk::rest::Request& request) const {
  AddVersionQuery(request, Version);
  // The body selects the action, as the path ends in "/actions" whichever one is meant.
  SetJSONBody(request, Body);
  return nullptr;
}

}  // namespace client::connection
