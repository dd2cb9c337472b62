// Readable errors for what the transport reports: refused certificates,
// connections that could not be opened, and writes whose answer was lost.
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

// A write whose connection closed after the request went out and before any
// answer: "The outcome is unknown: ..." then a line feed and the text of the
// error received. The service may have carried the write out, so it is not
// sent again; the user is told to look before trying again.
class OutcomeUnknownError : public base::Error {
 public:
  explicit OutcomeUnknownError(base::ErrorPtr cause) : cause_(std::move(cause)) {}
  std::string Message() const override;
  const base::ErrorPtr& Cause() const { return cause_; }

 private:
  base::ErrorPtr cause_;
};

// A transport error by its kind: a certificate signed by an unknown
// authority, for another host, or refused otherwise → InvalidSSLCert for
// host; a connection that could not be opened → DialTipError; a write whose
// connection closed after the request went out, before any answer →
// OutcomeUnknownError; anything else (time-outs included) unchanged.
base::ErrorPtr WrapNetworkErrors(const std::string& host, const base::ErrorPtr& err);

}  // namespace client
