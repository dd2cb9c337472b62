/*
 * Builds JSON error answers from plain values, without reading or keeping any state. The two
 * answer builders fill an ordered JSON object, so members are sent in the order they are assigned,
 * and wrap it in a response with the JSON content type and no extra headers. The two lookup
 * functions supply a code and a message for a status when the caller has none of its own.
 */
#include "error_body.h"

#include <nlohmann/json.hpp>

#include "json_text.h"

namespace emulator {

HttpResponse ServiceError(int status, const ServiceErrorItem& item, const std::string& trace,
                          const std::string& base_url) {
  nlohmann::ordered_json entry;
  entry["code"] = item.code;
  entry["message"] = item.message;
  // The code doubles as the fragment of the link: not_found gives base_url followed by
  // /docs/errors#not_found.
  entry["more_info"] = base_url + "/docs/errors#" + item.code;
  if (!item.target_name.empty()) {
    entry["target"] = {{"name", item.target_name}, {"type", item.target_type}};
  }
  nlohmann::ordered_json body;
  body["errors"] = nlohmann::ordered_json::array({entry});
  body["trace"] = trace;
  return HttpResponse{status, std::string(kJsonType), Dump(body), {}};
}

HttpResponse IamError(int status, const std::string& code, const std::string& message, const std::string& details) {
  nlohmann::ordered_json body;
  body["errorCode"] = code;
  body["errorMessage"] = message;
  body["errorDetails"] = details;
  return HttpResponse{status, std::string(kJsonType), Dump(body), {}};
}

std::string DefaultErrorCode(int status) {
  switch (status) {
    case 400: return "bad_request";
    case 401: return "not_authorized";
    case 403: return "forbidden";
    case 404: return "not_found";
    case 409: return "conflict";
    case 429: return "too_many_requests";
    case 500: return "internal_error";
    case 502: return "bad_gateway";
    case 503: return "service_unavailable";
    case 504: return "gateway_timeout";
    // Statuses without an entry still get a usable code: 418 gives error here and the general
    // message in DefaultErrorMessage. A status added to one switch needs its line in the other to
    // keep the pair specific.
    default: return "error";
  }
}

std::string DefaultErrorMessage(int status) {
  switch (status) {
    case 400: return "The request is not valid.";
    case 401: return "The request is not authorized.";
    case 403: return "The request is forbidden.";
    case 404: return "The resource was not found.";
    case 409: return "The request conflicts with the resource's state.";
    case 429: return "Too many requests.";
    case 500: return "Internal server error.";
    case 502: return "Bad gateway.";
    case 503: return "The service is unavailable.";
    case 504: return "Gateway time-out.";
    default: return "The request failed.";
  }
}

}  // namespace emulator
