#include "http/error_kind.h"

#include "base/http/errors.h"

namespace httptest {

std::string KindOf(const base::ErrorPtr& err) {
  using namespace base::http;
  if (!err) return "ok";
  if (base::Is<UnknownAuthorityError>(err)) return "unknown authority";
  if (base::Is<HostnameMismatchError>(err)) return "host name mismatch";
  if (base::Is<CertificateError>(err)) return "other certificate failure";
  if (base::Is<DialError>(err)) return "dial";
  if (base::Is<TimeoutError>(err)) return "timeout";
  if (base::Is<AbortedError>(err)) return "aborted";
  if (base::Is<ResponseTooLargeError>(err)) return "too large";
  if (base::Is<LibraryError>(err)) return "library";
  if (base::Is<ConnectionClosedError>(err)) return "closed";
  if (base::Is<TransportError>(err)) return "other";
  return "not a transport error";
}

}  // namespace httptest
