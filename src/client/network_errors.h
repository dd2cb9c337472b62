// Readable errors for what the transport reports: refused certificates and
// connections that could not be opened.
#pragma once

#include <string>

#include "base/error.h"

namespace client {

// "TIP: If you are behind a firewall and require an HTTP proxy, ..." then a
// line feed and the text of the error received.
class DialTipError : public base::Error {
 public:
  explicit DialTipError(base::ErrorPtr cause) : cause_(std::move(cause)) {}
  std::string Message() const override;
  const base::ErrorPtr& Cause() const { return cause_; }

 private:
  base::ErrorPtr cause_;
};

// A transport error by its kind: a certificate signed by an unknown
// authority, for another host, or refused otherwise → InvalidSSLCert for
// host; a connection that could not be opened → DialTipError; anything else
// (time-outs included) unchanged.
base::ErrorPtr WrapNetworkErrors(const std::string& host, const base::ErrorPtr& err);

}  // namespace client
