// The IAM token service client: token exchanges (refresh among them), the
// discovery document and the start of a phone second factor. The client
// identifies itself with HTTP Basic credentials.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "sdk/authentication/iam/records.h"
#include "sdk/authentication/token_request.h"
#include "sdk/common/rest/client.h"

namespace sdk::authentication::iam {

// The command-line client's built-in credentials at the token service.
inline constexpr const char* kDefaultClientID = "sk";
inline constexpr const char* kDefaultClientSecret = "sk";

struct Config {
  std::string IAMEndpoint;
  std::string TokenEndpoint;  // empty: IAMEndpoint + "/identity/token"
  std::string ClientID;
  std::string ClientSecret;
  std::string UAAClientID = "cf";
  std::string UAAClientSecret;
};

// SKYLOOM_IAM_CLIENT_ID when set and not empty, else "sk"; the same for the
// secret with SKYLOOM_IAM_CLIENT_SECRET.
std::string ClientIDSetting();
std::string ClientSecretSetting();

// IAMEndpoint = endpoint, TokenEndpoint = endpoint + "/identity/token"
// (plain concatenation), the client credentials from the settings above.
Config DefaultConfig(const std::string& endpoint);

class Interface {
 public:
  virtual ~Interface() = default;
  virtual base::Result<Endpoint> GetEndpoint() = 0;
  virtual base::Result<Token> GetToken(const TokenRequest& request) = 0;
  virtual base::Result<std::string> InitiateIMSPhoneFactor(const TokenRequest& request) = 0;
};

std::unique_ptr<Interface> NewClient(Config config, rest::Client client);

using authentication::RefreshTokenRequest;

// A refused answer as the error kind its errorCode names: ZORVNIM0400E →
// ExternalAuthenticationError, ZORVNIM0407E → InvalidTokenError, another
// code → ServerError; anything else unchanged.
base::ErrorPtr mapError(const base::ErrorPtr& err);

}  // namespace sdk::authentication::iam
