// The connection operations of the service: list, read, create, rename and
// delete the connections of a gateway, and approve or reject a connection
// request (one action operation with different bodies).
#pragma once

#include <memory>
#include <string>

#include "base/error.h"
#include "base/http/transport.h"
#include "client/api_client.h"
#include "client/connection/params.h"
#include "client/connection/readers.h"
#include "client/connection/results.h"

namespace sdk::plugin {
// A forward declaration is enough because this header only uses the context by reference.
class PluginContext;
}

namespace client::connection {

// What the connection commands hold.
class ConnectionClient {
 public:
  // Virtual so that an implementation can be destroyed through a ConnectionClient pointer.
  virtual ~ConnectionClient() = default;
  // Success is an empty record, as a 204 carries nothing to decode. Only 404 has a typed error
  // here; other failing statuses come back through the unexpected-status path.
  virtual base::Result<DeleteOstrelGatewaysGatewayIDConnectionsIDNoContent> DeleteOstrelGatewaysGatewayIDConnectionsID(
      const DeleteOstrelGatewaysGatewayIDConnectionsIDParams& params) = 0;
  // One call fetches one page. Limit and Start are optional in the params, and a caller continues
  // a listing by passing the paging token as Start.
  virtual base::Result<GetOstrelGatewaysGatewayIDConnectionsOK> GetOstrelGatewaysGatewayIDConnections(
      const GetOstrelGatewaysGatewayIDConnectionsParams& params) = 0;
  virtual base::Result<GetOstrelGatewaysGatewayIDConnectionsIDOK> GetOstrelGatewaysGatewayIDConnectionsID(
      const GetOstrelGatewaysGatewayIDConnectionsIDParams& params) = 0;
  // Answers with a full models::Connection, so a caller need not read the connection again after
  // changing it.
  virtual base::Result<PatchOstrelGatewaysGatewayIDConnectionsIDOK> PatchOstrelGatewaysGatewayIDConnectionsID(
      const PatchOstrelGatewaysGatewayIDConnectionsIDParams& params) = 0;
  // Succeeds only on 201. A 409 has its own error type, so a conflict can be told from a bad
  // request (400) or a 404.
  virtual base::Result<PostOstrelGatewaysGatewayIDConnectionsCreated> PostOstrelGatewaysGatewayIDConnections(
      const PostOstrelGatewaysGatewayIDConnectionsParams& params) = 0;
  // Returns no connection, so the state after the action has to be read with a separate GET.
  // Refusals arrive as typed 403, 404 or 409 errors.
  virtual base::Result<PostOstrelGatewaysGatewayIDConnectionsIDActionsNoContent>
  PostOstrelGatewaysGatewayIDConnectionsIDActions(const PostOstrelGatewaysGatewayIDConnectionsIDActionsParams& params) = 0;
};

// The implementation that talks to the service. Each override is a single forwarding call, so
// state kept between calls lives in client_ alone.
class Client : public ConnectionClient {
 public:
  // The context must outlive the client, which holds a reference to it through client_. A null
  // http is allowed: APIClient then makes its own transport at the first send.
  Client(sdk::plugin::PluginContext& context, std::shared_ptr<base::http::RoundTripper> http, std::string baseURL);

  base::Result<DeleteOstrelGatewaysGatewayIDConnectionsIDNoContent> DeleteOstrelGatewaysGatewayIDConnectionsID(
      const DeleteOstrelGatewaysGatewayIDConnectionsIDParams& params) override;
  base::Result<GetOstrelGatewaysGatewayIDConnectionsOK> GetOstrelGatewaysGatewayIDConnections(
      const GetOstrelGatewaysGatewayIDConnectionsParams& params) override;
  base::Result<GetOstrelGatewaysGatewayIDConnectionsIDOK> GetOstrelGatewaysGatewayIDConnectionsID(
      const GetOstrelGatewaysGatewayIDConnectionsIDParams& params) override;
  base::Result<PatchOstrelGatewaysGatewayIDConnectionsIDOK> PatchOstrelGatewaysGatewayIDConnectionsID(
      const PatchOstrelGatewaysGatewayIDConnectionsIDParams& params) override;
  base::Result<PostOstrelGatewaysGatewayIDConnectionsCreated> PostOstrelGatewaysGatewayIDConnections(
      const PostOstrelGatewaysGatewayIDConnectionsParams& params) override;
  base::Result<PostOstrelGatewaysGatewayIDConnectionsIDActionsNoContent>
  PostOstrelGatewaysGatewayIDConnectionsIDActions(
      const PostOstrelGatewaysGatewayIDConnectionsIDActionsParams& params) override;

 private:
  // Shared by all six operations, so they use the same transport, default headers and Before hook.
  // Sending can create the transport, which is why the operations are not const.
  APIClient client_;
};

// The client over a new API client core with the given HTTP client (may be
// null) and a base URL such as "ostrel-gateway.cloud.quorvel.com/v1".
std::unique_ptr<Client> NewClient(sdk::plugin::PluginContext& context,
                                  std::shared_ptr<base::http::RoundTripper> httpClient, const std::string& baseURL);

}  // namespace client::connection
