#include "client/operation.h"

#include <memory>

namespace client {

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
