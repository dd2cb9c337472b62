/*
 * Talks to the UAA token service over REST. Token exchanges all end in GetToken, which turns a
 * TokenRequest into a form post and decodes the answer; ConnectToIAM only prepares such a request.
 * Every call goes through doRequest, where mapError turns a refused answer into a typed error that
 * callers can test for.
 */
#include "sdk/authentication/uaa/client.h"

#include "sdk/authentication/errors.h"

namespace sdk::authentication::uaa {
namespace {

class client final : public Interface {
 public:
  client(Config config, rest::Client rest) : config_(std::move(config)), rest_(std::move(rest)) {}

  base::Result<Token> ConnectToIAM(const std::string& iam_access_token) override {
    TokenRequest request(kGrantTypeIAMToken);
    request.SetTokenParam("iam_token", iam_access_token);
    return GetToken(request);
  }

  base::ErrorPtr DisconnectIAM(const std::string& uaa_token) override {
    rest::Request request("POST", config_.UAAEndpoint + "/oauth/token/disconnect");
    // The text is sent unchanged as the whole header value, so it must already carry its type, as
    // the "<type> <access token>" from RefreshUAAToken does.
    request.Set("Authorization", uaa_token);
    return doRequest(request, nullptr);
  }

  base::Result<Token> GetToken(const TokenRequest& token_request) override {
    base::url::Values form;
    token_request.SetValue(form);
    // Replaces the empty response_type that SetValue writes for a request without types, such as a
    // plain RefreshTokenRequest.
    if (token_request.ResponseTypes().empty()) form["response_type"] = {kResponseTypeUAA};

    rest::Request request("POST", config_.UAAEndpoint + "/oauth/token");
    request.Set("Authorization", BasicAuthorization(config_.ClientID, config_.ClientSecret));
    request.Field("scope", "");
    for (const auto& [key, values] : form) {
      for (const auto& v : values) request.Field(key, v);
    }
    Token token;
    // The lambda fills the local token by reference, so token and dest must both outlive the
    // doRequest call below.
    const auto dest = rest::JSONInto([&](const base::json::Value& v) { return token.Decode(v); });
    if (base::ErrorPtr err = doRequest(request, &dest)) return err;
    return token;
  }

 private:
  base::ErrorPtr doRequest(const rest::Request& request, const rest::Destination* dest) {
    auto response = rest_.Do(request, dest, nullptr);
    return response.ok() ? nullptr : mapError(response.error());
  }

  Config config_;
  rest::Client rest_;
};

}  // namespace

std::unique_ptr<Interface> NewClient(Config config, rest::Client rest) {
  return std::make_unique<client>(std::move(config), std::move(rest));
}

// Only a rest::ErrorResponse whose body is a JSON object with a non-empty "error" is translated;
// other failures keep their original error. For example, "invalid_grant" becomes an
// InvalidGrantTypeError carrying the description, while an unlisted code becomes a ServerError
// that also keeps the HTTP status.
base::ErrorPtr mapError(const base::ErrorPtr& err) {
  const auto* response = base::As<rest::ErrorResponse>(err);
  if (response == nullptr) return err;
  auto body = base::json::Parse(response->Message_);
  if (!body.ok() || !body->is_object()) return err;
  APIError api;
  if (api.Decode(*body) != nullptr || api.Error.empty()) return err;
  if (api.Error == "invalid-token") return base::Make<InvalidTokenError>(api.ErrorDescription);
  if (api.Error == "invalid_grant") return base::Make<InvalidGrantTypeError>(api.ErrorDescription);
  return base::Make<ServerError>(response->StatusCode, api.Error, api.ErrorDescription);
}

}  // namespace sdk::authentication::uaa
