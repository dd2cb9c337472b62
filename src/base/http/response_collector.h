// Builds a Response from the header lines and body pieces libcurl hands over,
// within a size limit.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/http/message.h"

namespace base::http {

class ResponseCollector {
 public:
  ResponseCollector(Response& response, std::size_t limit) : response_(response), limit_(limit) {}

  // One header line with its line end: a status line starts a new response
  // (so interim 1xx responses leave nothing behind), a line starting with a
  // blank or tab continues the previous field, and the empty line ends the
  // header. False when the limit is exceeded.
  bool OnHeaderLine(std::string_view line);
  // A piece of the body. False when the limit is exceeded.
  bool OnBody(std::string_view data);

  bool too_large() const { return too_large_; }

 private:
  bool Count(std::size_t n);
  // Reserves the body's declared Content-Length, within the limit.
  void ReserveDeclaredLength();

  Response& response_;
  std::size_t limit_;
  std::size_t header_bytes_ = 0;
  bool too_large_ = false;
};

}  // namespace base::http
