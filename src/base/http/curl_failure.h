// Turns a failed libcurl transfer into one of the transport's error kinds
// (errors.h): libcurl's result code and OpenSSL's certificate verification
// result become the neutral facts of failure.h, which decides. Message texts
// are never looked at; libcurl's own is kept as the detail.
#pragma once

#include <string>

#include "base/error.h"

namespace base::http {

struct CurlFailure {
  std::string method;
  std::string url;
  int code = 0;                  // CURLcode
  long verify_result = 0;        // CURLINFO_SSL_VERIFYRESULT
  bool connect_timed_out = false;  // the time-out struck before a connection stood, and
                                   // it was the connect time-out rather than the overall one
  std::string detail;            // libcurl's error buffer, or its text for the code
  bool answer_started = false;   // some byte of the response had arrived
  bool request_sent = false;     // some byte of the request had gone out
  bool connected = false;        // a connection (to the server or the proxy) stood
};

ErrorPtr ClassifyCurlFailure(const CurlFailure& failure);

}  // namespace base::http
