// The vocabulary of a token exchange: grant type, response types and the
// form parameters of one request to a token service.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/url.h"

namespace sdk::authentication {

using GrantType = std::string;
using ResponseType = std::string;

inline constexpr const char* kGrantTypeRefreshToken = "refresh_token";
inline constexpr const char* kGrantTypeIAMToken = "iam_token";
inline constexpr const char* kResponseTypeIAM = "cloud_iam";
inline constexpr const char* kResponseTypeUAA = "uaa";

class TokenRequest {
 public:
  using Option = std::function<void(TokenRequest&)>;

  explicit TokenRequest(authentication::GrantType grant_type) : grantType_(std::move(grant_type)) {}

  const authentication::GrantType& GrantType() const { return grantType_; }
  const std::vector<ResponseType>& ResponseTypes() const { return responseTypes_; }
  const base::url::Values& Params() const { return params_; }

  void SetResponseType(std::vector<ResponseType> types) { responseTypes_ = std::move(types); }
  // Sets the parameter to this one value.
  void SetTokenParam(const std::string& key, const std::string& value) { params_[key] = {value}; }
  TokenRequest& WithOption(const Option& option) {
    if (option) option(*this);
    return *this;
  }

  // Writes grant_type, response_type (the types joined with ",") and each
  // parameter (its last value) into form.
  void SetValue(base::url::Values& form) const;

 private:
  authentication::GrantType grantType_;
  base::url::Values params_;
  std::vector<ResponseType> responseTypes_;
};

// Grant type refresh_token with the parameter refresh_token, then the options.
TokenRequest RefreshTokenRequest(const std::string& refresh_token, const std::vector<TokenRequest::Option>& options = {});

// "Basic " and the base64 of id ":" secret.
std::string BasicAuthorization(const std::string& id, const std::string& secret);

}  // namespace sdk::authentication
