// The UAA token service client of the Cloud Foundry side: token exchanges
// (refresh among them), and joining or leaving an IAM session.
#pragma once

#include <memory>
#include <string>

#include "base/error.h"
#include "sdk/authentication/token_request.h"
#include "sdk/authentication/uaa/records.h"
#include "sdk/common/rest/client.h"

namespace sdk::authentication::uaa {

struct Config {
  std::string UAAEndpoint;
  std::string ClientID = "cf";
  std::string ClientSecret;
};

class Interface {
 public:
  virtual ~Interface() = default;
  virtual base::Result<Token> ConnectToIAM(const std::string& iam_access_token) = 0;
  virtual base::ErrorPtr DisconnectIAM(const std::string& uaa_token) = 0;
  virtual base::Result<Token> GetToken(const TokenRequest& request) = 0;
};

std::unique_ptr<Interface> NewClient(Config config, rest::Client client);

using authentication::RefreshTokenRequest;

// A refused answer by its "error": invalid-token → InvalidTokenError,
// invalid_grant → InvalidGrantTypeError, another → ServerError; anything
// else unchanged.
base::ErrorPtr mapError(const base::ErrorPtr& err);

}  // namespace sdk::authentication::uaa
