// What the service's operation modules (gateways, connections, locations)
// share: the typed status errors carrying the service's error body, the
// decoding of success and error bodies by status code, the fallback for
// statuses an operation does not list, query parameters and JSON bodies,
// and the call of one operation through the API client core.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/http/message.h"
#include "base/http/response_collector.h"
#include "client/api_client.h"
#include "models/oxerror.h"
#include "sdk/common/rest/request.h"

namespace client {

// An error status an operation lists (400, 404, 409, 500, ...). Its text is
// exactly the text of the service's error body it carries. Each operation
// derives one record per listed status, so callers can tell them apart
// with base::As<...>.
class StatusError : public base::Error {
 public:
  explicit StatusError(int status_code) : status_code_(status_code) {}
  std::string Message() const override { return Payload.Error(); }
  int Code() const { return status_code_; }

  models::Oxerror Payload;

 private:
  int status_code_;
};

// The base of one listed status's record, e.g.
//   class GetOstrelGatewaysIDNotFound : public StatusErrorOf<404> {};
template <int Status>
class StatusErrorOf : public StatusError {
 public:
  StatusErrorOf() : StatusError(Status) {}
};

// A body that is not JSON at all (a wrong endpoint's HTML page, a proxy's
// text): the decoder's error, then what came back instead, without a byte
// of the body: "… (the service answered 404 with text/html)".
class NotJSONAnswerError : public base::Error {
 public:
  NotJSONAnswerError(base::ErrorPtr cause, int status, std::optional<std::string> content_type)
      : cause_(std::move(cause)), status_(status), content_type_(std::move(content_type)) {}
  std::string Message() const override;
  const base::ErrorPtr& Cause() const { return cause_; }

 private:
  base::ErrorPtr cause_;
  int status_;
  // The media type as received; empty when it cannot be shown, none when absent.
  std::optional<std::string> content_type_;
};

// The decoder's error err for response's body; a NotJSONAnswerError when
// the body is not JSON.
base::ErrorPtr DecodeFailure(const base::http::Response& response, base::ErrorPtr err);

// Decodes a success body into payload; an empty body leaves the payload
// empty. The decoder's error is returned on failure (DecodeFailure).
template <class P>
base::ErrorPtr DecodePayload(const base::http::Response& response, P& payload) {
  payload = P{};
  if (response.body.empty()) return nullptr;
  if (base::ErrorPtr err = payload.UnmarshalBinary(response.body)) return DecodeFailure(response, std::move(err));
  return nullptr;
}

// A success status with a body: the result record R (a struct with a
// Payload) replaced by a fresh one with the body decoded into its payload.
// On a decode failure the result is left as it was.
template <class R>
base::ErrorPtr ReadResult(const base::http::Response& response, R& result) {
  R fresh;
  if (base::ErrorPtr err = DecodePayload(response, fresh.Payload)) return err;
  result = std::move(fresh);
  return nullptr;
}

// A listed error status: the record E with the decoded error body (empty
// when the body is empty). A body that does not decode gives the decoder's
// error instead of the record.
template <class E>
base::ErrorPtr ReadStatusError(const base::http::Response& response) {
  auto err = std::make_shared<E>();
  if (base::ErrorPtr decode = DecodePayload(response, err->Payload)) return decode;
  return err;
}

// Any status the operation does not list: the service's error body itself
// when the body decodes as one, else a ServerError with the status and the
// body text.
base::ErrorPtr ReadUnexpected(const base::http::Response& response);

// Adds limit (when present, also 0), start (when present and not empty) and
// version (when not empty) to the request's query, in that order.
void AddPagingQuery(sdk::rest::Request& request, const std::optional<int32_t>& limit,
                    const std::optional<std::string>& start, const std::string& version);
// Adds version when not empty.
void AddVersionQuery(sdk::rest::Request& request, const std::string& version);

// Sends a copy of the record as the request body, encoded as JSON at every
// build of the request.
template <class B>
void SetJSONBody(sdk::rest::Request& request, const B& body) {
  request.Body(sdk::rest::JSONBody{[body]() -> base::Result<std::string> { return body.MarshalBinary(); }});
}

// The API client call of an HTTP method.
using Method = base::Result<base::http::Response> (APIClient::*)(const std::string&, const RequestBuilder&,
                                                                  ResponseReader*);

// One operation: a fresh Reader, the call with the parameter record as
// request builder, then the success result the reader holds or the call's
// error. Reader offers Result() returning its result record.
template <class Reader>
auto CallOperation(APIClient& api, Method method, const std::string& path, const RequestBuilder& params)
    -> base::Result<std::decay_t<decltype(std::declval<Reader&>().Result())>> {
  Reader reader;
  auto response = (api.*method)(path, params, &reader);
  if (!response.ok()) return response.error();
  // The reader holds what it decoded; the body's buffer serves the next call.
  base::http::RecycleBody(std::move(response->body));
  return std::move(reader.Result());
}

}  // namespace client
