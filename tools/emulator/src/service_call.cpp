/*
 * Supplies what the resource handlers share: JSON answers, body parsing, checks of optional fields
 * and gateway lookups by access right. The parsing and checking helpers report failure through
 * their return value and leave a ready 400 in *error, which the handler can return as it is.
 */
#include "service_call.h"

#include "json_text.h"

namespace emulator {

HttpResponse ServiceCall::Json(int status, const nlohmann::ordered_json& body) const {
  return HttpResponse{status, std::string(kJsonType), Dump(body), {}};
}

// Malformed JSON and valid JSON of another kind, such as an array, get the same answer.
std::optional<nlohmann::json> ServiceCall::BodyObject(HttpResponse* error) const {
  auto body = ParseJson(request.body);
  if (!body || !body->is_object()) {
    *error = Error(400, {"invalid_body", "The request body must be a JSON object.", "", ""});
    return std::nullopt;
  }
  return body;
}

// An explicit null counts as absent. *out is written only on success, so a default set by the
// caller survives an absent field; *present tells the two successful outcomes apart.
bool OptionalString(const ServiceCall& call, const nlohmann::json& body, const char* key, std::string* out,
                    bool* present, HttpResponse* error) {
  const auto it = body.find(key);
  *present = it != body.end() && !it->is_null();
  if (!*present) return true;
  if (!it->is_string()) {
    *error = call.Error(400, {"invalid_field", std::string("The field ") + key + " must be a string.", key, "field"});
    return false;
  }
  *out = it->get<std::string>();
  return true;
}

bool OptionalBool(const ServiceCall& call, const nlohmann::json& body, const char* key, bool* out, bool* present,
                  HttpResponse* error) {
  const auto it = body.find(key);
  *present = it != body.end() && !it->is_null();
  if (!*present) return true;
  if (!it->is_boolean()) {
    *error = call.Error(400, {"invalid_field", std::string("The field ") + key + " must be a boolean.", key, "field"});
    return false;
  }
  *out = it->get<bool>();
  return true;
}

// An unknown id and another account's gateway both give nullptr, so the caller cannot tell them
// apart.
Gateway* OwnedGateway(const ServiceCall& call, const std::string& id) {
  Gateway* g = call.state.store.FindGateway(id);
  return g != nullptr && g->account == call.caller.account ? g : nullptr;
}

Gateway* VisibleGateway(const ServiceCall& call, const std::string& id) {
  Gateway* g = call.state.store.FindGateway(id);
  if (g == nullptr) return nullptr;
  if (g->account == call.caller.account) return g;
  // The request status plays no part: a pending or rejected connection grants sight of the gateway
  // too. Connections with an empty network_account are skipped, so they never match a caller.
  for (const auto& c : call.state.store.connections()) {
    if (c.gateway_id == id && !c.network_account.empty() && c.network_account == call.caller.account) return g;
  }
  return nullptr;
}

HttpResponse GatewayNotFound(const ServiceCall& call, const std::string& id) {
  return call.Error(404, {"not_found", "Gateway " + id + " was not found.", "id", "parameter"});
}

}  // namespace emulator
