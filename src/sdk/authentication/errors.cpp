/*
 * Builds the message texts of the token errors when they are asked for, from the fields stored at
 * construction. The labels and templates are translated, while the service's own descriptions are
 * inserted as they came, without escaping for a terminal.
 */
#include "sdk/authentication/errors.h"

#include "sdk/i18n/i18n.h"

namespace sdk::authentication {

using sdk::i18n::T;

std::string InvalidTokenError::Message() const { return T("Invalid token: ") + Description; }

std::string ServerError::Message() const {
  return T("Remote server error. Status code: {{.StatusCode}}, error code: {{.ErrorCode}}, message: {{.Message}}",
           {{"StatusCode", std::to_string(StatusCode)}, {"ErrorCode", ErrorCode}, {"Message", Description}});
}

std::string InvalidGrantTypeError::Message() const { return T("Invalid grant type: ") + Description; }

std::string ExternalAuthenticationError::Message() const {
  return T("External authentication failed. Error code: {{.ErrorCode}}, message: {{.Message}}",
           {{"ErrorCode", ErrorCode}, {"Message", ErrorMessage}});
}

}  // namespace sdk::authentication
