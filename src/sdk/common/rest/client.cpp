/*
 * Sends a described request over HTTP and routes the answer's body to a destination or an error.
 * Do calls makeRequest to build the request and fill in missing headers, makes one round trip,
 * then branches on the status. A call leaves the client's own fields unchanged.
 */
#include "sdk/common/rest/client.h"

#include "base/format.h"

namespace sdk::rest {
namespace {

bool OnlyWhiteSpace(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Tries a body on a destination and turns any failure into false, so that Do can fall back to
// ErrorResponse with the raw body.
bool Decodes(const std::string& body, const Destination& dest) {
  if (dest.write) return dest.write(body) == nullptr;
  auto value = base::json::Parse(body);
  if (!value.ok()) return false;
  return !dest.decode || dest.decode(*value) == nullptr;
}

}  // namespace

std::string ErrorResponse::Message() const {
  return base::Sprintf("Error response from server. Status code: %v; message: %v", StatusCode, Message_);
}

base::ErrorPtr ErrEmptyResponseBody() {
  // Each call returns the same object, so callers can compare the pointer.
  static const base::ErrorPtr err = std::make_shared<EmptyResponseBodyError>();
  return err;
}

void applyDefaultHeader(base::http::Request& request, const HeaderMap& defaults) {
  for (const auto& [key, values] : defaults) {
    if (base::http::FindHeader(request.headers, key)) continue;
    const std::string name = CanonicalHeaderKey(key);
    for (const auto& v : values) request.headers.push_back({name, v});
  }
}

base::Result<base::http::Request> Client::makeRequest(const Request& request) const {
  auto built = request.Build();
  if (!built.ok()) return built.error();
  applyDefaultHeader(*built, DefaultHeader);
  // Runs after the defaults are applied, so a default Accept wins over this one.
  if (!base::http::FindHeader(built->headers, "Accept")) built->headers.push_back({"Accept", "application/json"});
  if (!base::http::FindHeader(built->headers, "Content-Type")) {
    built->headers.push_back({"Content-Type", "application/json"});
  }
  return built;
}

base::Result<base::http::Response> Client::Do(const Request& request, const Destination* response_dest,
                                              const Destination* error_dest) const {
  auto http_request = makeRequest(request);
  if (!http_request.ok()) return http_request.error();

  std::shared_ptr<base::http::RoundTripper> transport = HTTPClient;
  // Held for this call alone; HTTPClient stays null.
  if (!transport) transport = std::make_shared<base::http::Transport>();
  auto response = transport->RoundTrip(*http_request);
  if (!response.ok()) return response.error();

  const int status = response->status_code;
  if (status < 200 || status > 299) {
    // The body is already in memory: reading it cannot fail here.
    if (!response->body.empty() && error_dest && Decodes(response->body, *error_dest)) return response;
    return base::Make<ErrorResponse>(status, response->body);
  }
  if (!response_dest) return response;
  // A writer is handed an empty body too; the empty check below applies to JSON alone.
  if (response_dest->write) {
    if (base::ErrorPtr err = response_dest->write(response->body)) return err;
    return response;
  }
  // Checked before parsing, so a 204 without a body gives ErrEmptyResponseBody and not a parse
  // error.
  if (OnlyWhiteSpace(response->body)) return ErrEmptyResponseBody();
  auto value = base::json::Parse(response->body);
  if (!value.ok()) return value.error();
  if (response_dest->decode) {
    if (base::ErrorPtr err = response_dest->decode(*value)) return err;
  }
  return response;
}

}  // namespace sdk::rest
