// A small HTTP client over rest::Request: builds the request, adds the
// default headers, sends it, and decodes a JSON answer.
//
//   rest::Client client;  // the default transport
//   Token token;
//   auto dest = rest::JSONInto([&](const base::json::Value& v) { return token.Decode(v); });
//   auto res = client.Do(req, &dest, nullptr);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/http/message.h"
#include "base/http/transport.h"
#include "base/json_reader.h"
#include "sdk/common/rest/request.h"

namespace sdk::rest {

// A response whose status is outside 200..299 and whose body did not go to
// an error destination.
class ErrorResponse : public base::Error {
 public:
  ErrorResponse(int status_code, std::string message) : StatusCode(status_code), Message_(std::move(message)) {}
  // "Error response from server. Status code: <code>; message: <body>"
  std::string Message() const override;

  int StatusCode;
  std::string Message_;  // the raw body
};

// A success answer with an empty body where a value was expected.
class EmptyResponseBodyError : public base::Error {
 public:
  std::string Message() const override { return "empty response body"; }
};
base::ErrorPtr ErrEmptyResponseBody();

// Where a body goes. With `write`, the bytes are handed over as they are;
// otherwise the body is parsed as one JSON value and given to `decode`.
struct Destination {
  std::function<base::ErrorPtr(const base::json::Value&)> decode;
  std::function<base::ErrorPtr(std::string_view)> write;
};

inline Destination JSONInto(std::function<base::ErrorPtr(const base::json::Value&)> decode) {
  return Destination{std::move(decode), nullptr};
}
inline Destination WriterInto(std::function<base::ErrorPtr(std::string_view)> write) {
  return Destination{nullptr, std::move(write)};
}

class Client {
 public:
  // http null: a default transport (proxy from the environment, certificates
  // verified, no overall time limit) made for each Do.
  explicit Client(std::shared_ptr<base::http::RoundTripper> http = nullptr, HeaderMap default_header = {})
      : HTTPClient(std::move(http)), DefaultHeader(std::move(default_header)) {}

  // Sends the request. A status outside 200..299 gives an ErrorResponse,
  // unless the body decodes into error_dest (then no error: the caller reads
  // the status and the destination). A success body goes to response_dest
  // when given (an empty JSON body is ErrEmptyResponseBody); otherwise it is
  // left unread. Both destinations may be null.
  base::Result<base::http::Response> Do(const Request& request, const Destination* response_dest,
                                        const Destination* error_dest) const;

  // Build, then DefaultHeader for keys the request lacks, then Accept and
  // Content-Type "application/json" when absent.
  base::Result<base::http::Request> makeRequest(const Request& request) const;

  std::shared_ptr<base::http::RoundTripper> HTTPClient;
  HeaderMap DefaultHeader;
};

// Appends all of a key's default values for each key of defaults the
// request has no value for.
void applyDefaultHeader(base::http::Request& request, const HeaderMap& defaults);

}  // namespace sdk::rest
