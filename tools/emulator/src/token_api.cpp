/*
 * Answers token requests by passing them through a fixed row of checks, each of which returns its
 * own error at once: path, method, client credentials, content type, form syntax and last the
 * grant. Only a request that passes them all reaches state.identity, which turns a refresh token
 * or an API key into a TokenAnswer that Granted wraps as a 200. The clock, the id source and the
 * settings all come from the shared State, so what the tokens hold follows that state and not the
 * request alone.
 */
#include "token_api.h"

#include "codec.h"
#include "error_body.h"
#include "json_text.h"

namespace emulator {
namespace {

bool ClientAuthenticated(const State& state, const HttpRequest& request) {
  const auto header = request.Header("Authorization");
  // "Basic " with its space is six characters and matches in either case; whatever follows is the
  // Base64 text.
  if (!header || header->size() < 6 || !EqualsIgnoreCase(header->substr(0, 6), "Basic ")) return false;
  const auto decoded = Base64Decode(header->substr(6));
  // The pair is compared as one string and never split at the colon, so a secret may itself hold
  // colons.
  return decoded && *decoded == state.settings.client_id + ":" + state.settings.client_secret;
}

HttpResponse Granted(const TokenAnswer& answer) {
  return HttpResponse{200, std::string(kJsonType), Dump(TokenAnswerJson(answer)), {}};
}

}  // namespace

HttpResponse HandleToken(State& state, const HttpRequest& request) {
  if (request.path != "/identity/token") {
    return IamError(404, "ZORVNIM0404E", "Not found", "No token service operation at " + request.path);
  }
  if (request.method != "POST") {
    return IamError(405, "ZORVNIM0405E", "Method not allowed", "The token endpoint accepts POST only");
  }
  if (!ClientAuthenticated(state, request)) {
    return IamError(401, "ZORVNIM0301E", "Client authentication failed",
                    "Basic client credentials are missing or not valid");
  }
  const auto content_type = request.Header("Content-Type").value_or("");
  // rfind from position 0 is a prefix test, so a parameter such as "; charset=utf-8" after the
  // type is accepted.
  if (content_type.rfind("application/x-www-form-urlencoded", 0) != 0) {
    return IamError(400, "ZORVNIM0103E", "Unsupported content type",
                    "The body must be application/x-www-form-urlencoded");
  }
  const auto form = ParseQuery(request.body);
  if (!form) return IamError(400, "ZORVNIM0103E", "Malformed form body", "The form body is not correctly encoded");

  const auto grant = FirstValue(*form, "grant_type");
  if (!grant || grant->empty()) {
    return IamError(400, "ZORVNIM0101E", "Provided parameter(s) missing", "grant_type is missing");
  }
  // A fixed issuer, not the base URL: its port would make tokens differ
  // between runs of the deterministic mode.
  const std::string issuer = "ox-emulator";
  // Read once from the emulator's own clock, so a clock moved by a test also moves the times given
  // to the tokens.
  const int64_t now = state.clock.NowSeconds();
  const int64_t lifetime = state.settings.token_lifetime;

  if (*grant == "refresh_token") {
    const auto refresh = FirstValue(*form, "refresh_token");
    if (!refresh) {
      return IamError(400, "ZORVNIM0101E", "Provided parameter(s) missing", "refresh_token is missing");
    }
    const auto answer =
        state.identity.Refresh(*refresh, now, lifetime, issuer, state.ids, state.settings.rotate_refresh_tokens);
    if (!answer) {
      return IamError(400, "ZORVNIM0407E", "Provided refresh token is invalid",
                      "The refresh token is unknown, was already used or was revoked");
    }
    return Granted(*answer);
  }
  if (*grant == "apikey") {
    const auto apikey = FirstValue(*form, "apikey");
    if (!apikey || apikey->empty()) {
      return IamError(400, "ZORVNIM0101E", "Provided parameter(s) missing", "apikey is missing");
    }
    // The lookup gives null for an unknown key, so the check must stay ahead of the dereference in
    // Issue's argument.
    const User* user = state.identity.FindByApiKey(*apikey);
    if (user == nullptr) {
      return IamError(400, "ZORVNIM0415E", "Provided API key could not be found", "The API key is not known");
    }
    return Granted(state.identity.Issue(*user, now, lifetime, issuer, state.ids));
  }
  return IamError(400, "ZORVNIM0102E", "Unsupported grant type", "grant_type " + *grant + " is not supported");
}

}  // namespace emulator
