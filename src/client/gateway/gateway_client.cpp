/*
 * Implements the operations on gateways themselves: list, read, create, update and delete. A
 * Client method passes its params to CallOperation with a path template, a verb and a reader type;
 * the params fill the path, query and body, and the reader turns the response status into a result
 * record or a typed error. All operations of one Client share its APIClient, and with it the
 * transport and headers. The templates, the PopulatePath methods and the reader cases have to be
 * changed together when an operation changes.
 */
#include "client/gateway/gateway_client.h"

#include <utility>

namespace client::gateway {
namespace {

// Has no placeholder, so list and create need no ID in their params.
const char kGatewaysPath[] = "/ostrel_gateways";
// The gateway's own ID is "{id}" here, whereas the connection paths call the same segment
// "{gateway_id}"; the replacement below must use this spelling.
const char kGatewayPath[] = "/ostrel_gateways/{id}";

}  // namespace

// ---- Request building ---------------------------------------------------

base::ErrorPtr GetOstrelGatewaysParams::PopulateRequest(sdk::rest::Request& request) const {
  // Limit, Start and Version go in together; this is the only gateway request with paging.
  AddPagingQuery(request, Limit, Start, Version);
  return nullptr;
}

std::string GetOstrelGatewaysIDParams::PopulatePath(const std::string& url) const {
  // The value is percent-escaped as one segment, so an ID of "a/b" becomes "a%2Fb" and cannot add
  // a path level. An empty ID is not rejected here and would leave the path ending in
  // "/ostrel_gateways/".
  return ReplacePathParam(url, "{id}", ID);
}

base::ErrorPtr GetOstrelGatewaysIDParams::PopulateRequest(sdk::rest::Request& request) const {
  AddVersionQuery(request, Version);
  return nullptr;
}

base::ErrorPtr PostOstrelGatewaysParams::PopulateRequest(sdk::rest::Request& request) const {
  AddVersionQuery(request, Version);
  // The version stays in the query; the body holds just the gateway data.
  SetJSONBody(request, Body);
  return nullptr;
}

std::string PatchOstrelGatewaysIDParams::PopulatePath(const std::string& url) const {
  return ReplacePathParam(url, "{id}", ID);
}

base::ErrorPtr PatchOstrelGatewaysIDParams::PopulateRequest(sdk::rest::Request& request) const {
  AddVersionQuery(request, Version);
  // The ID travels in the path only, taken from the record's ID field and not from Body.
  SetJSONBody(request, Body);
  return nullptr;
}

std::string DeleteOstrelGatewaysIDParams::PopulatePath(const std::string& url) const {
  return ReplacePathParam(url, "{id}", ID);
}

base::ErrorPtr DeleteOstrelGatewaysIDParams::PopulateRequest(sdk::rest::Request& request) const {
  // No body is set: the ID in the path and the version are all that a delete sends.
  AddVersionQuery(request, Version);
  return nullptr;
}

// ---- Response reading ---------------------------------------------------

base::ErrorPtr GetOstrelGatewaysReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 200:
      // Takes the whole result record, where the connection readers hand their Payload to
      // DecodePayload. Its error, if there is one, becomes the outcome of the read even though the
      // status was 200.
      return ReadResult(response, result_);
    case 404:
      return ReadStatusError<GetOstrelGatewaysNotFound>(response);
    case 500:
      return ReadStatusError<GetOstrelGatewaysInternalServerError>(response);
    default:
      // Covers statuses without a case, other 2xx codes included, so an unforeseen success code is
      // not mistaken for a list.
      return ReadUnexpected(response);
  }
}

base::ErrorPtr GetOstrelGatewaysIDReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 200:
      return ReadResult(response, result_);
    case 404:
      return ReadStatusError<GetOstrelGatewaysIDNotFound>(response);
    case 500:
      return ReadStatusError<GetOstrelGatewaysIDInternalServerError>(response);
    default:
      return ReadUnexpected(response);
  }
}

base::ErrorPtr PostOstrelGatewaysReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    // Only 201 confirms a creation; a 200 falls to the default branch.
    case 201:
      return ReadResult(response, result_);
    case 400:
      return ReadStatusError<PostOstrelGatewaysBadRequest>(response);
    case 404:
      return ReadStatusError<PostOstrelGatewaysNotFound>(response);
    case 500:
      return ReadStatusError<PostOstrelGatewaysInternalServerError>(response);
    default:
      // A 409 on create ends here, as only update and delete give a conflict its own type.
      return ReadUnexpected(response);
  }
}

base::ErrorPtr PatchOstrelGatewaysIDReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 200:
      return ReadResult(response, result_);
    case 400:
      return ReadStatusError<PatchOstrelGatewaysIDBadRequest>(response);
    case 404:
      return ReadStatusError<PatchOstrelGatewaysIDNotFound>(response);
    // Lets a caller tell a conflicting update from invalid input (400) without parsing the
    // message.
    case 409:
      return ReadStatusError<PatchOstrelGatewaysIDConflict>(response);
    case 500:
      return ReadStatusError<PatchOstrelGatewaysIDInternalServerError>(response);
    default:
      return ReadUnexpected(response);
  }
}

base::ErrorPtr DeleteOstrelGatewaysIDReader::Read(const base::http::Response& response) {
  switch (response.status_code) {
    case 204:
      // There is no body to decode, so the record is just reset and the read cannot fail.
      result_ = DeleteOstrelGatewaysIDNoContent{};
      return nullptr;
    case 400:
      return ReadStatusError<DeleteOstrelGatewaysIDBadRequest>(response);
    case 404:
      return ReadStatusError<DeleteOstrelGatewaysIDNotFound>(response);
    case 409:
      return ReadStatusError<DeleteOstrelGatewaysIDConflict>(response);
    // Delete lists no 500, unlike the other gateway readers, so a server failure is handled here.
    default:
      return ReadUnexpected(response);
  }
}

// ---- Client -------------------------------------------------------------

Client::Client(sdk::plugin::PluginContext& context, std::shared_ptr<base::http::RoundTripper> http,
               std::string baseURL)
    : client_(context, std::move(http), [base = std::move(baseURL)] { return base; }) {}

base::Result<DeleteOstrelGatewaysIDNoContent> Client::DeleteOstrelGatewaysID(
    const DeleteOstrelGatewaysIDParams& params) {
  // The reader type must be the one whose result record is the declared return type; the reader is
  // named only as a type, and no reader object is passed in.
  return CallOperation<DeleteOstrelGatewaysIDReader>(client_, &APIClient::Delete, kGatewayPath, params);
}

base::Result<GetOstrelGatewaysOK> Client::GetOstrelGateways(const GetOstrelGatewaysParams& params) {
  // Returns a single page; following the paging token to the next one is left to the caller.
  return CallOperation<GetOstrelGatewaysReader>(client_, &APIClient::Get, kGatewaysPath, params);
}

base::Result<GetOstrelGatewaysIDOK> Client::GetOstrelGatewaysID(const GetOstrelGatewaysIDParams& params) {
  return CallOperation<GetOstrelGatewaysIDReader>(client_, &APIClient::Get, kGatewayPath, params);
}

base::Result<PatchOstrelGatewaysIDOK> Client::PatchOstrelGatewaysID(const PatchOstrelGatewaysIDParams& params) {
  // Uses the same template as read and delete; only the verb and the reader differ.
  return CallOperation<PatchOstrelGatewaysIDReader>(client_, &APIClient::Patch, kGatewayPath, params);
}

base::Result<PostOstrelGatewaysCreated> Client::PostOstrelGateways(const PostOstrelGatewaysParams& params) {
  return CallOperation<PostOstrelGatewaysReader>(client_, &APIClient::Post, kGatewaysPath, params);
}

// A null httpClient is allowed and gives this client a transport of its own, not shared with a
// connection client built the same way. The context is held by reference and must outlive the
// returned client.
std::unique_ptr<Client> NewClient(sdk::plugin::PluginContext& context,
                                  std::shared_ptr<base::http::RoundTripper> httpClient, const std::string& baseURL) {
  // baseURL is copied into the client, so the caller's string may change or go away afterwards.
  return std::make_unique<Client>(context, std::move(httpClient), baseURL);
}

}  // namespace client::gateway
