// One authenticated call of the gateway service API, as the resource
// handlers see it: the caller, the path segments, the query and helpers for
// answers in the service's shapes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "error_body.h"
#include "http_types.h"
#include "identity.h"
#include "state.h"

namespace emulator {

struct ServiceCall {
  State& state;
  const HttpRequest& request;
  const Pairs& query;
  const User& caller;
  const std::string& version;
  const std::vector<std::string>& segments;  // decoded, after /v1

  HttpResponse Error(int status, const ServiceErrorItem& item) const {
    return ServiceError(status, item, state.NextTrace(), state.base_url);
  }
  HttpResponse Json(int status, const nlohmann::ordered_json& body) const;
  HttpResponse NoContent() const { return HttpResponse{204, "", "", {}}; }

  // The body as a JSON object; otherwise *error holds the 400 answer.
  std::optional<nlohmann::json> BodyObject(HttpResponse* error) const;
};

// Checks an optional member: absent is fine; present it must hold the JSON
// type asked for. On a wrong type *error holds the 400 answer.
bool OptionalString(const ServiceCall& call, const nlohmann::json& body, const char* key, std::string* out,
                    bool* present, HttpResponse* error);
bool OptionalBool(const ServiceCall& call, const nlohmann::json& body, const char* key, bool* out, bool* present,
                  HttpResponse* error);

// Resource handlers.
HttpResponse ListGateways(const ServiceCall& call);
HttpResponse CreateGateway(const ServiceCall& call);
HttpResponse GetGateway(const ServiceCall& call, const std::string& id);
HttpResponse UpdateGateway(const ServiceCall& call, const std::string& id);
HttpResponse DeleteGateway(const ServiceCall& call, const std::string& id);

HttpResponse ListConnections(const ServiceCall& call, const std::string& gateway_id);
HttpResponse CreateConnection(const ServiceCall& call, const std::string& gateway_id);
HttpResponse GetConnection(const ServiceCall& call, const std::string& gateway_id, const std::string& id);
HttpResponse UpdateConnection(const ServiceCall& call, const std::string& gateway_id, const std::string& id);
HttpResponse DeleteConnection(const ServiceCall& call, const std::string& gateway_id, const std::string& id);
HttpResponse ConnectionAction(const ServiceCall& call, const std::string& gateway_id, const std::string& id);

HttpResponse ListLocations(const ServiceCall& call);
HttpResponse GetLocation(const ServiceCall& call, const std::string& name);

// Gateway lookups shared by the handlers. A gateway the caller's account
// owns; or one it may read: owned, or holding a connection to a network of
// the caller's account.
Gateway* OwnedGateway(const ServiceCall& call, const std::string& id);
Gateway* VisibleGateway(const ServiceCall& call, const std::string& id);
HttpResponse GatewayNotFound(const ServiceCall& call, const std::string& id);

}  // namespace emulator
