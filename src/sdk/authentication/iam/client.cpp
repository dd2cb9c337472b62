/*
 * Talks to the IAM service over REST: it looks up the endpoints, trades a token request for tokens
 * and starts a phone second factor. The calls build a request from the configuration, decode the
 * JSON answer into a local object through a destination callback, and pass through doRequest,
 * where failures become the SDK's authentication errors. DefaultConfig and NewClient set up such a
 * client, with the client ID and secret open to override from the environment.
 */
#include "sdk/authentication/iam/client.h"

#include "sdk/authentication/errors.h"
#include "sdk/ceruvex/env.h"

namespace sdk::authentication::iam {
namespace {

class client final : public Interface {
 public:
  client(Config config, rest::Client rest) : config_(std::move(config)), rest_(std::move(rest)) {}

  base::Result<Endpoint> GetEndpoint() override {
    rest::Request request("GET", config_.IAMEndpoint + "/identity/.well-known/openid-configuration");
    Endpoint endpoint;
    const auto dest = rest::JSONInto([&](const base::json::Value& v) { return endpoint.Decode(v); });
    if (base::ErrorPtr err = doRequest(request, &dest)) return err;
    return endpoint;
  }

  base::Result<Token> GetToken(const TokenRequest& token_request) override {
    base::url::Values form;
    token_request.SetValue(form);
    bool wants_uaa = false;
    // One UAA entry among the requested types is enough to need the UAA client's credentials in
    // the form as well.
    for (const auto& t : token_request.ResponseTypes()) wants_uaa = wants_uaa || t == kResponseTypeUAA;
    if (wants_uaa) {
      form["uaa_client_id"] = {config_.UAAClientID};
      form["uaa_client_secret"] = {config_.UAAClientSecret};
    }
    // A request that names no response type asks for the IAM one.
    if (token_request.ResponseTypes().empty()) form["response_type"] = {kResponseTypeIAM};

    // DefaultConfig always fills TokenEndpoint, so the fallback serves configurations built in
    // another way. Changing IAMEndpoint after DefaultConfig does not move the token address.
    const std::string address =
        config_.TokenEndpoint.empty() ? config_.IAMEndpoint + "/identity/token" : config_.TokenEndpoint;
    rest::Request request("POST", address);
    request.Set("Authorization", BasicAuthorization(config_.ClientID, config_.ClientSecret));
    AddFields(request, form);
    Token token;
    const auto dest = rest::JSONInto([&](const base::json::Value& v) { return token.Decode(v); });
    if (base::ErrorPtr err = doRequest(request, &dest)) return err;
    return token;
  }

  base::Result<std::string> InitiateIMSPhoneFactor(const TokenRequest& token_request) override {
    base::url::Values form;
    token_request.SetValue(form);
    rest::Request request("POST", config_.IAMEndpoint + "/identity/initiate_ims_2fa");
    request.Set("Authorization", BasicAuthorization(config_.ClientID, config_.ClientSecret));
    AddFields(request, form);
    std::string token;
    const auto dest = rest::JSONInto([&](const base::json::Value& v) -> base::ErrorPtr {
      if (!v.is_object()) return base::MakeError("json: cannot decode " + base::json::TypeName(v) + " into object");
      const base::json::Value* t = base::json::FindMember(v, "authenticationToken");
      // An absent or null member is no error: the call succeeds with an empty string, which
      // callers have to expect. Any other type than a string fails.
      if (t == nullptr || t->is_null()) return nullptr;
      if (!t->is_string()) return base::MakeError("json: authenticationToken is not a string");
      token = t->get<std::string>();
      return nullptr;
    });
    if (base::ErrorPtr err = doRequest(request, &dest)) return err;
    return token;
  }

 private:
  // A key with several values is sent as one field for each, and a key with an empty list is not
  // sent.
  static void AddFields(rest::Request& request, const base::url::Values& form) {
    for (const auto& [key, values] : form) {
      for (const auto& v : values) request.Field(key, v);
    }
  }

  // Null means success, with the answer already decoded into the object behind dest.
  base::ErrorPtr doRequest(const rest::Request& request, const rest::Destination* dest) {
    auto response = rest_.Do(request, dest, nullptr);
    return response.ok() ? nullptr : mapError(response.error());
  }

  Config config_;
  rest::Client rest_;
};

// A variable set to the empty string counts as unset and gives the fallback.
std::string Setting(const char* name, const char* fallback) {
  std::string v = ceruvex::Getenv(name);
  return v.empty() ? fallback : v;
}

}  // namespace

std::string ClientIDSetting() { return Setting("SKYLOOM_IAM_CLIENT_ID", kDefaultClientID); }
std::string ClientSecretSetting() { return Setting("SKYLOOM_IAM_CLIENT_SECRET", kDefaultClientSecret); }

Config DefaultConfig(const std::string& endpoint) {
  Config config;
  config.IAMEndpoint = endpoint;
  config.TokenEndpoint = endpoint + "/identity/token";
  config.ClientID = ClientIDSetting();
  config.ClientSecret = ClientSecretSetting();
  return config;
}

std::unique_ptr<Interface> NewClient(Config config, rest::Client rest) {
  return std::make_unique<client>(std::move(config), std::move(rest));
}

// Turns a refusal with a readable IAM error body into a typed error. The original error comes back
// unchanged when it is no ErrorResponse, or when its body is not JSON, not an object or has no
// error code, so its text is not lost.
base::ErrorPtr mapError(const base::ErrorPtr& err) {
  const auto* response = base::As<rest::ErrorResponse>(err);
  if (response == nullptr) return err;
  auto body = base::json::Parse(response->Message_);
  if (!body.ok()) return err;
  APIError api;
  if (api.Decode(*body) != nullptr || !body->is_object() || api.ErrorCode.empty()) return err;
  // The details win over the general message when both are present.
  const std::string& description = api.ErrorDetails.empty() ? api.ErrorMessage : api.ErrorDetails;
  // This kind takes its code and text from the nested Requirements, not from the outer error code
  // and description.
  if (api.ErrorCode == "ZORVNIM0400E") {
    return base::Make<ExternalAuthenticationError>(api.Requirements.Code, api.Requirements.Error);
  }
  if (api.ErrorCode == "ZORVNIM0407E") return base::Make<InvalidTokenError>(description);
  // Codes without a kind of their own keep the HTTP status beside the service's code.
  return base::Make<ServerError>(response->StatusCode, api.ErrorCode, description);
}

}  // namespace sdk::authentication::iam
