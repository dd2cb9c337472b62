#include "client/operation.h"

#include <memory>
#include <string_view>

#include "base/json_reader.h"

namespace client {
namespace {

// The media type of a Content-Type value, lower-cased, when it is made of
// the characters a media type may have; otherwise empty (the service's text
// is never shown as it came).
std::string MediaType(const std::string& value) {
  std::string type = value.substr(0, value.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(0, 1);
  if (type.empty() || type.size() > 100) return "";
  for (char& c : type) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         std::string_view("!#$&^_.+-/").find(c) != std::string_view::npos;
    if (!allowed) return "";
  }
  return type;
}

}  // namespace

std::string NotJSONAnswerError::Message() const {
  const std::string what = !content_type_ ? "without a content type"
                           : content_type_->empty() ? "with a content type that cannot be shown"
                                                    : "with " + *content_type_;
  return base::MessageOf(cause_) + " (the service answered " + std::to_string(status_) + " " + what + ")";
}

base::ErrorPtr DecodeFailure(const base::http::Response& response, base::ErrorPtr err) {
  // Only a body that is no JSON at all; a document of the wrong shape keeps
  // the decoder's own words. A too deeply nested one is JSON.
  if (!base::Is<base::json::SyntaxError>(err) || base::Is<base::json::TooDeepError>(err)) return err;
  const auto type = base::http::FindHeader(response.headers, "Content-Type");
  return base::Make<NotJSONAnswerError>(std::move(err), response.status_code,
                                        type ? std::optional<std::string>(MediaType(*type)) : std::nullopt);
}

base::ErrorPtr ReadUnexpected(const base::http::Response& response) {
  auto body = std::make_shared<models::Oxerror>();
  if (!response.body.empty() && body->UnmarshalBinary(response.body) == nullptr) return body;
  return base::Make<ServerError>(response.status_code, response.body);
}

void AddPagingQuery(sdk::rest::Request& request, const std::optional<int32_t>& limit,
                    const std::optional<std::string>& start, const std::string& version) {
  if (limit) request.Query("limit", std::to_string(*limit));
  if (start && !start->empty()) request.Query("start", *start);
  AddVersionQuery(request, version);
}

void AddVersionQuery(sdk::rest::Request& request, const std::string& version) {
  if (!version.empty()) request.Query("version", version);
}

}  // namespace client
