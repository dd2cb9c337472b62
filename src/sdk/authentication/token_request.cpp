/*
 * Builds what a token request sends: the form fields and the Basic authorization value.
 */
#include "sdk/authentication/token_request.h"

#include "base/base64.h"

namespace sdk::authentication {

void TokenRequest::SetValue(base::url::Values& form) const {
  form["grant_type"] = {grantType_};
  std::string joined;
  for (size_t i = 0; i < responseTypes_.size(); ++i) {
    if (i > 0) joined += ",";
    joined += responseTypes_[i];
  }
  // Written even without types, as an empty text; cloud_iam and uaa give "cloud_iam,uaa".
  form["response_type"] = {joined};
  // Parameters come last, so one named grant_type or response_type replaces the value written
  // above.
  for (const auto& [key, values] : params_) {
    if (!values.empty()) form[key] = {values.back()};
  }
}

TokenRequest RefreshTokenRequest(const std::string& refresh_token, const std::vector<TokenRequest::Option>& options) {
  TokenRequest request(kGrantTypeRefreshToken);
  request.SetTokenParam("refresh_token", refresh_token);
  // Options run after the token is set and may therefore replace it.
  for (const auto& option : options) request.WithOption(option);
  return request;
}

std::string BasicAuthorization(const std::string& id, const std::string& secret) {
  return "Basic " + base::base64::StdEncode(id + ":" + secret);
}

}  // namespace sdk::authentication
