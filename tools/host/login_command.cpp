/*
 * Logs the host in with an API key and logs it out again. LoginCommand gathers the key, endpoints
 * and region from flags, environment and store, has ExchangeAPIKey trade the key for tokens, then
 * rewrites the stored session with the result. The token request comes before the first change to
 * the store, so a failed exchange returns with the saved session as it was. Store failures are
 * collected by HostConfig, which both commands ask once, after their last write.
 */
#include "login_command.h"

#include <cstdlib>
#include <iostream>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/http/transport.h"
#include "base/url.h"
#include "flags.h"
#include "host_config.h"
#include "output.h"
#include "sdk/configuration/core_config/token_info.h"

namespace host {
namespace {

// A variable that is set but empty counts as unset, so the fallback applies to it too.
std::string Env(const char* name, const std::string& fallback = "") {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// ExchangeAPIKey returns this with both tokens non-empty; an answer without a token_type is taken
// as "Bearer".
struct Tokens {
  std::string access_token;
  std::string refresh_token;
  std::string token_type;
};

// Exchanges the API key at the token endpoint. The error texts carry the
// service's error code and message, never the key or a token.
base::Result<Tokens> ExchangeAPIKey(const std::string& iam_endpoint, const std::string& apikey) {
  const std::string client_id = Env("SKYLOOM_IAM_CLIENT_ID", "sk");
  const std::string client_secret = Env("SKYLOOM_IAM_CLIENT_SECRET", "sk");
  base::http::Request request;
  request.method = "POST";
  request.url = iam_endpoint + "/identity/token";
  request.headers = {{"Authorization", "Basic " + base::base64::StdEncode(client_id + ":" + client_secret)},
                     {"Content-Type", "application/x-www-form-urlencoded"},
                     {"Accept", "application/json"}};
  // The key is escaped because the body is a form: a '&' in it would otherwise end the apikey
  // field early.
  request.body = "grant_type=apikey&apikey=" + base::url::QueryEscape(apikey);
  base::http::Transport transport({.timeout = std::chrono::seconds(60)});
  auto response = transport.RoundTrip(request);
  if (!response.ok()) return base::MakeError("Unable to reach " + request.url + ": " + base::MessageOf(response.error()));
  // With exceptions turned off, a body that is not JSON gives a discarded value. It fails
  // is_object() below, so an HTML error page still leads to a plain message with the HTTP status.
  auto body = nlohmann::json::parse(response->body, nullptr, false);
  if (response->status_code != 200) {
    std::string text = "The token service refused the login (HTTP " + std::to_string(response->status_code) + ")";
    if (body.is_object() && body.contains("errorMessage") && body["errorMessage"].is_string())
      text += ": " + body["errorMessage"].get<std::string>();
    if (body.is_object() && body.contains("errorCode") && body["errorCode"].is_string())
      text += " (" + body["errorCode"].get<std::string>() + ")";
    return base::MakeError(text);
  }
  Tokens tokens;
  if (body.is_object()) {
    tokens.access_token = body.value("access_token", "");
    tokens.refresh_token = body.value("refresh_token", "");
    tokens.token_type = body.value("token_type", "Bearer");
  }
  // A 200 answer is not enough: a body that is no object, or lacks either token, leaves an empty
  // string here and ends the login.
  if (tokens.access_token.empty() || tokens.refresh_token.empty())
    return base::MakeError("The token service's answer holds no tokens.");
  return tokens;
}

}  // namespace

int LoginCommand(const std::vector<std::string>& args) {
  const char* kUsage = "skyloom login --apikey KEY [-a API_ENDPOINT] [--iam-endpoint URL] [-r REGION]";
  auto flags = ParseFlags(args, {{"--apikey", "apikey"},
                                 {"-a", "api"},
                                 {"--api", "api"},
                                 {"--iam-endpoint", "iam"},
                                 {"-r", "region"},
                                 {"--region", "region"}});
  if (!flags.ok()) {
    std::cerr << base::MessageOf(flags.error()) << "\n";
    return Usage(kUsage);
  }
  // The key may also come from SKYLOOM_API_KEY, which keeps it off the
  // command line (and out of the process list).
  std::string apikey = flags->count("apikey") ? flags->at("apikey") : Env("SKYLOOM_API_KEY", Env("CERUVEX_API_KEY"));
  if (apikey.empty()) return Usage(kUsage);

  HostConfig config;
  auto& store = config.store();
  // The flag wins over IAM_ENDPOINT, which wins over the stored endpoint. Trailing slashes are cut
  // below because ExchangeAPIKey appends "/identity/token"; "host//" becomes "host".
  std::string iam = flags->count("iam") ? flags->at("iam") : Env("IAM_ENDPOINT", store.IAMEndpoint());
  if (iam.empty()) return Fail("IAM endpoint is not set. Use --iam-endpoint or IAM_ENDPOINT.");
  while (!iam.empty() && iam.back() == '/') iam.pop_back();
  // The API endpoint may stay empty: the token exchange does not use it, and the summary then
  // shows "(none)".
  std::string api = flags->count("api") ? flags->at("api") : store.APIEndpoint();
  std::string region = flags->count("region") ? flags->at("region") : store.CurrentRegion().Name;
  if (region.empty()) region = "us-south";

  std::cout << "Authenticating...\n";
  auto tokens = ExchangeAPIKey(iam, apikey);
  if (!tokens.ok()) return Fail(base::MessageOf(tokens.error()));
  // The type goes in front, as in "Bearer abc", and this joined form is both decoded for the
  // claims and stored.
  const std::string iam_token = tokens->token_type + " " + tokens->access_token;
  const auto claims = sdk::core_config::NewIAMTokenInfo(iam_token);

  // iam, api and region were copied into locals above, so clearing the session cannot take them
  // away before they are written back.
  store.ClearSession();
  store.SetAPIEndpoint(api);
  store.SetIAMEndpoint(iam);
  store.SetCloudType("public");
  store.SetCloudName("quorvel");
  store.SetRegion({.MCCPID = "", .Name = region});
  store.SetAccount({.GUID = claims.Accounts.AccountID, .Name = claims.Accounts.AccountID, .Owner = ""});
  store.SetIAMToken(iam_token);
  store.SetIAMRefreshToken(tokens->refresh_token);
  // The results of the setters are not looked at one by one; the first failure of any store call
  // since config was opened shows up here, before "OK" is printed.
  if (auto err = config.error()) return Fail("Cannot save the login: " + base::MessageOf(err));

  std::cout << "OK\n\n"
            << "API endpoint:   " << (api.empty() ? "(none)" : api) << "\n"
            << "Region:         " << region << "\n"
            << "User:           " << claims.UserEmail << "\n"
            << "Account:        " << claims.Accounts.AccountID << "\n";
  return 0;
}

int LogoutCommand(const std::vector<std::string>& args) {
  if (!args.empty()) return Usage("skyloom logout");
  HostConfig config;
  std::cout << "Logging out...\n";
  config.store().ClearSession();
  if (auto err = config.error()) return Fail(base::MessageOf(err));
  std::cout << "OK\n";
  return 0;
}

}  // namespace host
