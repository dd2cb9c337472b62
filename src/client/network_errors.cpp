/*
 * Sorts transport failures into errors a user can act on and builds their texts. WrapNetworkErrors
 * tests the kinds in turn and the first match decides; errors it does not recognise pass through
 * as the same object. The dial and unknown-outcome errors keep their cause and append its text,
 * while the certificate error keeps just the host and a reason.
 */
#include "client/network_errors.h"

#include "base/format.h"
#include "base/http/errors.h"
#include "client/api_client.h"

namespace client {

std::string DialTipError::Message() const {
  return base::Sprintf(
      "TIP: If you are behind a firewall and require an HTTP proxy, verify the https_proxy environment variable is "
      "correctly set. Else, check your network connection.\n%s",
      base::MessageOf(cause_));
}

std::string OutcomeUnknownError::Message() const {
  return base::Sprintf(
      "The outcome is unknown: the connection closed after the request was sent and before any answer came, so the "
      "service may have carried it out. Check with the matching list or show command before trying again.\n%s",
      base::MessageOf(cause_));
}

base::ErrorPtr WrapNetworkErrors(const std::string& host, const base::ErrorPtr& err) {
  if (!err) return nullptr;
  // Only the transport's errors name a request and carry a cause.
  if (!base::Is<base::http::TransportError>(err)) return err;
  if (base::Is<base::http::UnknownAuthorityError>(err)) return base::Make<InvalidSSLCert>(host, "unknown authority");
  if (base::Is<base::http::HostnameMismatchError>(err)) {
    return base::Make<InvalidSSLCert>(host, "not valid for the requested host");
  }
  // Tested after the two specific kinds, so the reason is left empty only when neither of them
  // matched.
  if (base::Is<base::http::CertificateError>(err)) return base::Make<InvalidSSLCert>(host, "");
  if (base::Is<base::http::DialError>(err)) return base::Make<DialTipError>(err);
  // All three conditions matter: a request that was never sent cannot have changed anything, and a
  // read can simply be repeated, so both keep the plain connection error.
  if (const auto* closed = base::As<base::http::ConnectionClosedError>(err);
      closed != nullptr && closed->request_sent() && !base::http::IsRead(closed->method())) {
    return base::Make<OutcomeUnknownError>(err);
  }
  return err;
}

std::string InvalidSSLCert::Message() const {
  std::string out = "Received invalid SSL certificate from " + URL;
  if (!Reason.empty()) out += " - " + Reason;
  return out;
}

std::string ServerError::Message() const {
  return base::Sprintf("Error response from server. Status code: %d; description: %s.", StatusCode, Message_);
}

}  // namespace client
