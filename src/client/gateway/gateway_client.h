// The gateway operations of the service: list, read, create, update and
// delete, each with its parameter record (the request builder), its reader
// (status codes to results and typed errors) and its result record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/http/message.h"
#include "base/http/transport.h"
#include "client/api_client.h"
#include "client/operation.h"
#include "models/bodies/gateway_bodies.h"
#include "models/bodies/gateway_list_body.h"
#include "models/gateway.h"

namespace sdk::plugin {
// A forward declaration is enough because this header only passes the context by reference.
class PluginContext;
}

namespace client::gateway {

using models::bodies::GetOstrelGatewaysOKBody;
using models::bodies::PatchOstrelGatewaysIDBody;
using models::bodies::PostOstrelGatewaysBody;
using models::bodies::PostOstrelGatewaysParamsBodyResourceGroup;

// ---- Parameter records -------------------------------------------------

// GET /ostrel_gateways
struct GetOstrelGatewaysParams : RequestBuilder {
  // Optional keeps "not set" apart from 0, the difference AddPagingQuery acts on: a limit of 0 is
  // sent as limit=0, an unset one is not sent.
  std::optional<int32_t> Limit;
  // AddPagingQuery treats an unset token and an empty one alike and sends neither, so a first page
  // needs no special value.
  std::optional<std::string> Start;  // paging token
  std::string Version;

  // The list path has no placeholder, so the URL goes back as it came; the records with an ID
  // declare a real substitution instead.
  std::string PopulatePath(const std::string& url) const override { return url; }
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// GET /ostrel_gateways/{id}
struct GetOstrelGatewaysIDParams : RequestBuilder {
  // Belongs in the {id} part of the path, not in the query.
  std::string ID;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// POST /ostrel_gateways
struct PostOstrelGatewaysParams : RequestBuilder {
  // Held by value, so the record has its own copy and later changes to the caller's body do not
  // reach it.
  PostOstrelGatewaysBody Body;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override { return url; }
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// PATCH /ostrel_gateways/{id}
struct PatchOstrelGatewaysIDParams : RequestBuilder {
  // Holds the changes alone; which gateway they apply to is told by ID through the path.
  PatchOstrelGatewaysIDBody Body;
  std::string ID;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// DELETE /ostrel_gateways/{id}
struct DeleteOstrelGatewaysIDParams : RequestBuilder {
  std::string ID;
  std::string Version;

  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;
};

// ---- Results -----------------------------------------------------------

struct GetOstrelGatewaysOK {
  // ReadResult in operation.h decodes into a member of exactly this name, so a result record used
  // with it must keep the name Payload. An empty body leaves the payload at its default value.
  GetOstrelGatewaysOKBody Payload;
};
// Carries the same model as the create and update results, but is a type of its own, so the result
// of one operation cannot be passed by mistake where another's is expected.
struct GetOstrelGatewaysIDOK {
  models::Gateway Payload;
};
struct PostOstrelGatewaysCreated {
  models::Gateway Payload;
};
struct PatchOstrelGatewaysIDOK {
  models::Gateway Payload;
};
// Without a Payload member this record cannot be used with ReadResult; success is told by the
// absence of an error alone.
struct DeleteOstrelGatewaysIDNoContent {};

// ---- Status errors (text = the service's error body) -------------------

class GetOstrelGatewaysNotFound : public StatusErrorOf<404> {};
class GetOstrelGatewaysInternalServerError : public StatusErrorOf<500> {};
// Has the same code as GetOstrelGatewaysNotFound but is a sibling type, so a check for one does
// not match the other. Code that cares about the status alone can use StatusError::Code().
class GetOstrelGatewaysIDNotFound : public StatusErrorOf<404> {};
class GetOstrelGatewaysIDInternalServerError : public StatusErrorOf<500> {};
// The two read operations have no 400 record; create, update and delete do.
class PostOstrelGatewaysBadRequest : public StatusErrorOf<400> {};
class PostOstrelGatewaysNotFound : public StatusErrorOf<404> {};
class PostOstrelGatewaysInternalServerError : public StatusErrorOf<500> {};
class PatchOstrelGatewaysIDBadRequest : public StatusErrorOf<400> {};
class PatchOstrelGatewaysIDNotFound : public StatusErrorOf<404> {};
// Conflict exists for update and delete, the operations that act on an existing gateway, and not
// for create.
class PatchOstrelGatewaysIDConflict : public StatusErrorOf<409> {};
class PatchOstrelGatewaysIDInternalServerError : public StatusErrorOf<500> {};
// Delete lists 400, 404 and 409 but no 500, unlike the other four operations. ReadUnexpected is
// the shared fallback for a status without a record.
class DeleteOstrelGatewaysIDBadRequest : public StatusErrorOf<400> {};
class DeleteOstrelGatewaysIDNotFound : public StatusErrorOf<404> {};
class DeleteOstrelGatewaysIDConflict : public StatusErrorOf<409> {};

// ---- Readers -----------------------------------------------------------

// Each reader keeps the success result of the last response it read.
class GetOstrelGatewaysReader : public ResponseReader {
 public:
  // The return value carries failure alone; the decoded list stays in result_ until Result() is
  // called.
  base::ErrorPtr Read(const base::http::Response& response) override;
  // A non-const reference, because CallOperation moves the record out through it. It also takes
  // its return type from here: GetOstrelGatewaysOK& becomes base::Result<GetOstrelGatewaysOK>.
  // After that move the reader's record must not be relied on.
  GetOstrelGatewaysOK& Result() { return result_; }

 private:
  GetOstrelGatewaysOK result_;
};

// CallOperation creates its reader on the stack for one call, so a result never carries over from
// one gateway to the next when readers are used that way.
class GetOstrelGatewaysIDReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  GetOstrelGatewaysIDOK& Result() { return result_; }

 private:
  GetOstrelGatewaysIDOK result_;
};

class PostOstrelGatewaysReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  PostOstrelGatewaysCreated& Result() { return result_; }

 private:
  // Default-constructed until a response is read, so an empty gateway here is no proof that one
  // was created; check the error from Read first.
  PostOstrelGatewaysCreated result_;
};

class PatchOstrelGatewaysIDReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  PatchOstrelGatewaysIDOK& Result() { return result_; }

 private:
  PatchOstrelGatewaysIDOK result_;
};

class DeleteOstrelGatewaysIDReader : public ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override;
  // The record is empty, yet the method is needed: CallOperation requires Result() of its reader
  // and derives the operation's return type from it.
  DeleteOstrelGatewaysIDNoContent& Result() { return result_; }

 private:
  DeleteOstrelGatewaysIDNoContent result_;
};

// ---- Clients -----------------------------------------------------------

// What the gateway commands hold.
class GatewayClient {
 public:
  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~GatewayClient() = default;
  // The value of a successful result holds nothing; callers need to look at whether there is an
  // error.
  virtual base::Result<DeleteOstrelGatewaysIDNoContent> DeleteOstrelGatewaysID(
      const DeleteOstrelGatewaysIDParams& params) = 0;
  // Returns one page at most as large as the service decides; further pages need another call with
  // Start set.
  virtual base::Result<GetOstrelGatewaysOK> GetOstrelGateways(const GetOstrelGatewaysParams& params) = 0;
  virtual base::Result<GetOstrelGatewaysIDOK> GetOstrelGatewaysID(const GetOstrelGatewaysIDParams& params) = 0;
  virtual base::Result<PatchOstrelGatewaysIDOK> PatchOstrelGatewaysID(const PatchOstrelGatewaysIDParams& params) = 0;
  // RetryingTransport repeats GET requests alone, so a create that passes through it is sent once.
  // Sending it twice could leave two gateways.
  virtual base::Result<PostOstrelGatewaysCreated> PostOstrelGateways(const PostOstrelGatewaysParams& params) = 0;
};

// Implements the interface over one API client core. The operations are not const, so a const
// Client cannot make calls.
class Client : public GatewayClient {
 public:
  Client(sdk::plugin::PluginContext& context, std::shared_ptr<base::http::RoundTripper> http, std::string baseURL);

  base::Result<DeleteOstrelGatewaysIDNoContent> DeleteOstrelGatewaysID(
      const DeleteOstrelGatewaysIDParams& params) override;
  base::Result<GetOstrelGatewaysOK> GetOstrelGateways(const GetOstrelGatewaysParams& params) override;
  base::Result<GetOstrelGatewaysIDOK> GetOstrelGatewaysID(const GetOstrelGatewaysIDParams& params) override;
  base::Result<PatchOstrelGatewaysIDOK> PatchOstrelGatewaysID(const PatchOstrelGatewaysIDParams& params) override;
  base::Result<PostOstrelGatewaysCreated> PostOstrelGateways(const PostOstrelGatewaysParams& params) override;

 private:
  // The client's whole state, held by value and therefore living exactly as long as the Client.
  APIClient client_;
};

// The client over a new API client core with the given HTTP client (may be
// null) and a base URL such as "ostrel-gateway.cloud.quorvel.com/v1".
std::unique_ptr<Client> NewClient(sdk::plugin::PluginContext& context,
                                  std::shared_ptr<base::http::RoundTripper> httpClient, const std::string& baseURL);

}  // namespace client::gateway
