/*
 * Binds each connection operation to a path template, an HTTP verb and a response reader, and
 * leaves the rest to CallOperation over one shared APIClient. The params record passed in is also
 * the request builder, so it fills the template's placeholders and adds query and body. The reader
 * type named as template argument decides which status counts as success and which result record
 * comes back. Failures return through the same base::Result, so callers check that before using
 * the value.
 */
#include "client/connection/connection_client.h"

#include <utility>

#include "client/operation.h"

namespace client::connection {
namespace {

// Placeholder names must match the literals params.cpp replaces, "{gateway_id}" and "{id}",
// because filling is a plain text replacement.
const char kConnectionsPath[] = "/ostrel_gateways/{gateway_id}/connections";
const char kConnectionPath[] = "/ostrel_gateways/{gateway_id}/connections/{id}";
const char kActionsPath[] = "/ostrel_gateways/{gateway_id}/connections/{id}/actions";

}  // namespace

// The getter owns the base URL and returns a fresh copy at each call, so the URL is fixed for the
// client's lifetime. The context is kept by reference in APIClient and must outlive this object.
Client::Client(sdk::plugin::PluginContext& context, std::shared_ptr<base::http::RoundTripper> http,
               std::string baseURL)
    : client_(context, std::move(http), [base = std::move(baseURL)] { return base; }) {}

base::Result<DeleteOstrelGatewaysGatewayIDConnectionsIDNoContent> Client::DeleteOstrelGatewaysGatewayIDConnectionsID(
    const DeleteOstrelGatewaysGatewayIDConnectionsIDParams& params) {
  // The member pointer picks the verb; the five verb methods of APIClient share one signature, so
  // CallOperation can take any of them.
  return CallOperation<DeleteOstrelGatewaysGatewayIDConnectionsIDReader>(client_, &APIClient::Delete,
                                                                         kConnectionPath, params);
}

base::Result<GetOstrelGatewaysGatewayIDConnectionsOK> Client::GetOstrelGatewaysGatewayIDConnections(
    const GetOstrelGatewaysGatewayIDConnectionsParams& params) {
  return CallOperation<GetOstrelGatewaysGatewayIDConnectionsReader>(client_, &APIClient::Get, kConnectionsPath,
                                                                    params);
}

base::Result<GetOstrelGatewaysGatewayIDConnectionsIDOK> Client::GetOstrelGatewaysGatewayIDConnectionsID(
    const GetOstrelGatewaysGatewayIDConnectionsIDParams& params) {
  return CallOperation<GetOstrelGatewaysGatewayIDConnectionsIDReader>(client_, &APIClient::Get, kConnectionPath,
                                                                      params);
}

base::Result<PatchOstrelGatewaysGatewayIDConnectionsIDOK> Client::PatchOstrelGatewaysGatewayIDConnectionsID(
    const PatchOstrelGatewaysGatewayIDConnectionsIDParams& params) {
  return CallOperation<PatchOstrelGatewaysGatewayIDConnectionsIDReader>(client_, &APIClient::Patch, kConnectionPath,
                                                                        params);
}

base::Result<PostOstrelGatewaysGatewayIDConnectionsCreated> Client::PostOstrelGatewaysGatewayIDConnections(
    const PostOstrelGatewaysGatewayIDConnectionsParams& params) {
  // Creation goes to the collection path, since the new connection has no ID yet and the params
  // record carries none.
  return CallOperation<PostOstrelGatewaysGatewayIDConnectionsReader>(client_, &APIClient::Post, kConnectionsPath,
                                                                     params);
}

base::Result<PostOstrelGatewaysGatewayIDConnectionsIDActionsNoContent>
Client::PostOstrelGatewaysGatewayIDConnectionsIDActions(
    const PostOstrelGatewaysGatewayIDConnectionsIDActionsParams& params) {
  // Approving and rejecting both end here; only the body in params tells them apart.
  return CallOperation<PostOstrelGatewaysGatewayIDConnectionsIDActionsReader>(client_, &APIClient::Post,
                                                                              kActionsPath, params);
}

std::unique_ptr<Client> NewClient(sdk::plugin::PluginContext& context,
                                  std::shared_ptr<base::http::RoundTripper> httpClient, const std::string& baseURL) {
  return std::make_unique<Client>(context, std::move(httpClient), baseURL);
}

}  // namespace client::connection
