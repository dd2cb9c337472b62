/*
 * Turns parsed JSON values into the IAM token service's records. The three decoders share one
 * path: null is accepted, another non-object is refused with an error naming the record, and an
 * object's fields are read through one FieldDecoder whose error is the result.
 */
#include "sdk/authentication/iam/records.h"

#include "sdk/configuration/core_config/field_decoder.h"

namespace sdk::authentication::iam {
namespace {

using core_config::FieldDecoder;

base::ErrorPtr NotAnObject(const base::json::Value& v, const char* record) {
  return base::MakeError("json: cannot decode " + base::json::TypeName(v) + " into " + record);
}

}  // namespace

base::ErrorPtr Token::Decode(const base::json::Value& v) {
  // A null value succeeds and leaves the fields as they were, so success doesn't prove a token
  // arrived; RefreshIAMToken therefore runs CheckTokenAnswer, which refuses an empty access token.
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return NotAnObject(v, "iam.Token");
  FieldDecoder d(v, "iam.Token");
  d.String("access_token", AccessToken)
      .String("refresh_token", RefreshToken)
      .String("token_type", TokenType)
      .String("scope", Scope)
      .Time("expiration", Expiry)
      .String("uaa_token", UAAToken)
      .String("uaa_refresh_token", UAARefreshToken)
      .Int("ims_user_id", IMSUserID)
      .String("ims_token", IMSToken);
  return d.Error();
}

base::ErrorPtr APIError::Decode(const base::json::Value& v) {
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return NotAnObject(v, "iam.APIError");
  FieldDecoder d(v, "iam.APIError");
  d.String("errorCode", ErrorCode)
      .String("errorMessage", ErrorMessage)
      .String("errorDetails", ErrorDetails)
      .Object("requirements", [this](FieldDecoder& r) {
        // The nested object gets its own decoder r, whose keys are relative to "requirements".
        r.String("code", Requirements.Code).String("error", Requirements.Error);
      });
  return d.Error();
}

base::ErrorPtr Endpoint::Decode(const base::json::Value& v) {
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return NotAnObject(v, "iam.Endpoint");
  FieldDecoder d(v, "iam.Endpoint");
  d.String("authorization_endpoint", AuthorizationEndpoint)
      .String("token_endpoint", TokenEndpoint)
      .String("passcode_endpoint", PasscodeEndpoint);
  return d.Error();
}

}  // namespace sdk::authentication::iam
