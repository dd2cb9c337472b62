/*
 * Builds the texts of transport errors. Message() passes its URL through RedactURL, which finds
 * the password by plain string search, without decoding or validating the URL.
 */
#include "base/http/errors.h"

#include <utility>

namespace base::http {

TransportError::TransportError(std::string method, std::string url, std::string detail, int code)
    : method_(std::move(method)), url_(std::move(url)), detail_(std::move(detail)), code_(code) {}

std::string TransportError::Message() const { return method_ + " \"" + RedactURL(url_) + "\": " + detail_; }

std::string IdleTimeoutText(long long idle_ms, unsigned long long bytes_received) {
  return "Operation timed out: no data from the server for " + std::to_string(idle_ms) + " milliseconds with " +
         std::to_string(bytes_received) + " bytes received";
}

std::string RedactURL(const std::string& url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return url;
  const auto authority = scheme_end + 3;
  const auto authority_end = url.find_first_of("/?#", authority);
  // The last @ before the path counts, so a password containing one is hidden whole: u:p@q@h/x
  // becomes u:xxxxx@h/x.
  const auto at = url.rfind('@', authority_end == std::string::npos ? std::string::npos : authority_end - 1);
  if (at == std::string::npos || at < authority) return url;
  const auto colon = url.find(':', authority);
  // A colon after the @ belongs to the port, as in u@h:80, where there is no password.
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "xxxxx" + url.substr(at);
}

}  // namespace base::http
