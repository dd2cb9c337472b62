/*
 * Answers a gateway service request by passing it through a fixed series of checks, each of which
 * can end it with an error. HandleService tests the path prefix, then the bearer token, the route,
 * the method, the query encoding and the version. What passes is bundled into a ServiceCall and
 * handed by Dispatch to one resource handler. The order decides which error wins when several
 * apply. Error answers draw their trace from the shared State, so the caller must hold the lock
 * that guards it.
 */
#include "service_api.h"

#include <regex>

#include "service_call.h"

namespace emulator {
namespace {

// Serves the missing, malformed, expired and unknown token cases alike; only the message differs.
HttpResponse Unauthorized(State& state, const std::string& message) {
  HttpResponse res = ServiceError(401, {"not_authorized", message, "Authorization", "header"}, state.NextTrace(),
                                  state.base_url);
  // HTTP requires a 401 to name the authentication scheme the client should use.
  res.headers.emplace_back("WWW-Authenticate", "Bearer");
  return res;
}

// Splits the raw path after /v1 into decoded segments; nullopt when an
// escape is malformed.
std::optional<std::vector<std::string>> Segments(const std::string& raw_path) {
  // Splitting happens before decoding, so an escaped slash stays inside its segment instead of
  // starting a new one.
  std::vector<std::string> out;
  const std::string rest = raw_path.substr(3);  // after "/v1"
  // Starts at 1 to skip the slash that follows "/v1". For "/v1/locations/eu-de" the rest is
  // "/locations/eu-de", which gives "locations" and "eu-de".
  size_t pos = 1;
  if (rest.empty()) return out;
  // With <= a trailing slash still yields a last, empty segment: "/v1/locations/" gives
  // "locations" and "", which Match then rejects.
  while (pos <= rest.size()) {
    size_t slash = rest.find('/', pos);
    if (slash == std::string::npos) slash = rest.size();
    const auto segment = PercentDecode(std::string_view(rest).substr(pos, slash - pos), false);
    if (!segment) return std::nullopt;
    out.push_back(*segment);
    pos = slash + 1;
  }
  return out;
}

enum class Route {
  kNone,
  kGateways,
  kGateway,
  kConnections,
  kConnection,
  kActions,
  kLocations,
  kLocation,
};

// Chooses by segment count and fixed words; ids and names are not looked up here. For example,
// ostrel_gateways/g1/connections/c2/actions has five segments and gives kActions, with g1 at index
// 1 and c2 at index 3.
Route Match(const std::vector<std::string>& s) {
  const size_t n = s.size();
  for (const auto& part : s) {
    if (part.empty()) return Route::kNone;
  }
  if (n >= 1 && s[0] == "ostrel_gateways") {
    if (n == 1) return Route::kGateways;
    if (n == 2) return Route::kGateway;
    if (s[2] != "connections") return Route::kNone;
    if (n == 3) return Route::kConnections;
    if (n == 4) return Route::kConnection;
    if (n == 5 && s[4] == "actions") return Route::kActions;
    return Route::kNone;
  }
  if (n >= 1 && s[0] == "locations") {
    if (n == 1) return Route::kLocations;
    if (n == 2) return Route::kLocation;
  }
  return Route::kNone;
}

bool Allowed(Route route, const std::string& method) {
  switch (route) {
    case Route::kGateways:
    case Route::kConnections:
      return method == "GET" || method == "POST";
    case Route::kGateway:
    case Route::kConnection:
      return method == "GET" || method == "PATCH" || method == "DELETE";
    case Route::kActions:
      return method == "POST";
    case Route::kLocations:
    case Route::kLocation:
      return method == "GET";
    case Route::kNone:
      return false;
  }
  return false;
}

// Relies on Match for the segment indexes and on Allowed for the method: the last return of a case
// takes whatever permitted method is left, such as DELETE after GET and PATCH.
HttpResponse Dispatch(const ServiceCall& call, Route route) {
  const auto& s = call.segments;
  const std::string& m = call.request.method;
  switch (route) {
    case Route::kGateways:
      return m == "GET" ? ListGateways(call) : CreateGateway(call);
    case Route::kGateway:
      if (m == "GET") return GetGateway(call, s[1]);
      if (m == "PATCH") return UpdateGateway(call, s[1]);
      return DeleteGateway(call, s[1]);
    case Route::kConnections:
      return m == "GET" ? ListConnections(call, s[1]) : CreateConnection(call, s[1]);
    case Route::kConnection:
      if (m == "GET") return GetConnection(call, s[1], s[3]);
      if (m == "PATCH") return UpdateConnection(call, s[1], s[3]);
      return DeleteConnection(call, s[1], s[3]);
    case Route::kActions:
      return ConnectionAction(call, s[1], s[3]);
    case Route::kLocations:
      return ListLocations(call);
    case Route::kLocation:
      return GetLocation(call, s[1]);
    case Route::kNone:
      break;
  }
  return call.Error(404, {"not_found", "No such resource.", "", ""});
}

}  // namespace

HttpResponse HandleService(State& state, const HttpRequest& request) {
  const auto not_found = [&] {
    return ServiceError(404, {"not_found", "No resource at " + request.path + ".", "", ""}, state.NextTrace(),
                        state.base_url);
  };
  // Paths outside /v1 get their 404 without a token, while an unknown path below /v1 needs a valid
  // token before it gets one.
  if (request.path != "/v1" && request.path.rfind("/v1/", 0) != 0) return not_found();

  // Authentication comes first, as at the real front door.
  const auto auth = request.Header("Authorization");
  if (!auth || auth->empty()) return Unauthorized(state, "The request carries no bearer token.");
  // "Bearer " is 7 characters long, and the token is everything after it. The scheme is compared
  // without regard to case.
  if (auth->size() < 7 || !EqualsIgnoreCase(auth->substr(0, 7), "Bearer ")) {
    return Unauthorized(state, "The Authorization header must carry a bearer token.");
  }
  User caller;
  switch (state.identity.Check(auth->substr(7), state.clock.NowSeconds(), &caller)) {
    case AccessCheck::kValid:
      break;
    case AccessCheck::kExpired:
      return Unauthorized(state, "The bearer token has expired.");
    case AccessCheck::kUnknown:
      return Unauthorized(state, "The bearer token is not valid.");
  }

  const auto segments = Segments(request.path);
  if (!segments) return not_found();
  const Route route = Match(*segments);
  if (route == Route::kNone) return not_found();
  if (!Allowed(route, request.method)) {
    HttpResponse res = ServiceError(405, {"method_not_allowed", request.method + " is not allowed here.", "", ""},
                                    state.NextTrace(), state.base_url);
    return res;
  }

  const auto query = ParseQuery(request.query);
  if (!query) {
    return ServiceError(400, {"invalid_parameter", "The query string is not correctly encoded.", "", ""},
                        state.NextTrace(), state.base_url);
  }
  const auto version = FirstValue(*query, "version");
  if (!version || version->empty()) {
    return ServiceError(400, {"missing_parameter", "The version query parameter is required.", "version",
                              "parameter"},
                        state.NextTrace(), state.base_url);
  }
  // Static, so the expression is compiled once and not for each request. It tests only the form:
  // four, two and two digits.
  static const std::regex kDate("^[0-9]{4}-[0-9]{2}-[0-9]{2}$");
  if (!std::regex_match(*version, kDate)) {
    return ServiceError(400, {"invalid_parameter", "The version must be a date of the form YYYY-MM-DD.", "version",
                              "parameter"},
                        state.NextTrace(), state.base_url);
  }

  // The call holds references to these locals and to the request, so it must not outlive this
  // function.
  const ServiceCall call{state, request, *query, caller, *version, *segments};
  return Dispatch(call, route);
}

}  // namespace emulator
