// Builds a Response from the header lines and body pieces libcurl hands over,
// within a size limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/http/message.h"

namespace base::http {

// A thread's spare body buffer. The pages of a listing arrive one after
// another and each page's body is dropped once decoded; handing its buffer
// back lets the next body fill memory already in use, where a fresh buffer
// would be placed above the records decoded in between, on pages the
// process has never touched (each of which costs a page fault).
//
// Keeps body's capacity (not its bytes) for the next response collected on
// this thread; buffers above a few MiB are released instead.
void RecycleBody(std::string&& body);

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
