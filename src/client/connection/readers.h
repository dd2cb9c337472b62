// The response readers of the connection operations: the operation's
// success status gives its result, a listed error status its typed error,
// and any other status the service's error body (or a ServerError when the
// body is not one).
#pragma once

#include "base/error.h"
#include "base/http/message.h"
#include "client/api_client.h"
#include "client/connection/results.h"

namespace client::connection {

// Each reader keeps the success result of the last response it read.
class GetOstrelGatewaysGatewayIDConnectionsReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  GetOstrelGatewaysGatewayIDConnectionsOK& Result() { return result_; }

 private:
  GetOstrelGatewaysGatewayIDConnectionsOK result_;
};

class GetOstrelGatewaysGatewayIDConnectionsIDReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  GetOstrelGatewaysGatewayIDConnectionsIDOK& Result() { return result_; }

 private:
  GetOstrelGatewaysGatewayIDConnectionsIDOK result_;
};

class PostOstrelGatewaysGatewayIDConnectionsReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  PostOstrelGatewaysGatewayIDConnectionsCreated& Result() { return result_; }

 private:
  PostOstrelGatewaysGatewayIDConnectionsCreated result_;
};

class PatchOstrelGatewaysGatewayIDConnectionsIDReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  PatchOstrelGatewaysGatewayIDConnectionsIDOK& Result() { return result_; }

 private:
  PatchOstrelGatewaysGatewayIDConnectionsIDOK result_;
};

class DeleteOstrelGatewaysGatewayIDConnectionsIDReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  DeleteOstrelGatewaysGatewayIDConnectionsIDNoContent& Result() { return result_; }

 private:
  DeleteOstrelGatewaysGatewayIDConnectionsIDNoContent result_;
};

class PostOstrelGatewaysGatewayIDConnectionsIDActionsReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  PostOstrelGatewaysGatewayIDConnectionsIDActionsNoContent& Result() { return result_; }

 private:
  PostOstrelGatewaysGatewayIDConnectionsIDActionsNoContent result_;
};

}  // namespace client::connection
