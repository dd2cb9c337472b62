/*
 * Decodes the UAA token service's token answer and error body from parsed JSON, reading the fields
 * through a FieldDecoder and returning its error.
 */
#include "sdk/authentication/uaa/records.h"

#include "sdk/configuration/core_config/field_decoder.h"

namespace sdk::authentication::uaa {

using core_config::FieldDecoder;

base::ErrorPtr Token::Decode(const base::json::Value& v) {
  // Null counts as success and changes no field, so a caller can't take a null error as proof of
  // an access token.
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return base::MakeError("json: cannot decode " + base::json::TypeName(v) + " into uaa.Token");
  FieldDecoder d(v, "uaa.Token");
  d.String("access_token", AccessToken)
      .String("refresh_token", RefreshToken)
      .String("token_type", TokenType)
      .Int("expires_in", ExpiresIn)
      .String("scope", Scope);
  return d.Error();
}

base::ErrorPtr APIError::Decode(const base::json::Value& v) {
  // After null, Error stays empty in a fresh record; mapError checks for that separately.
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return base::MakeError("json: cannot decode " + base::json::TypeName(v) + " into uaa.APIError");
  FieldDecoder d(v, "uaa.APIError");
  d.String("error", Error).String("error_description", ErrorDescription);
  return d.Error();
}

}  // namespace sdk::authentication::uaa
