// A RoundTripper for the tests of the layers above the transport: it keeps
// every request it is given and answers from a queue (the last answer
// repeats), so a test sees exactly what a layer hands to the transport.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "base/http/transport.h"

namespace ox_test {

class FakeTransport : public base::http::RoundTripper {
 public:
  base::Result<base::http::Response> RoundTrip(const base::http::Request& request) override {
    requests.push_back(request);
    if (answers.empty()) return base::MakeError("FakeTransport: no answer queued");
    auto answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return answer;
  }

  FakeTransport& Answer(int status, std::string body = "", base::http::Headers headers = {}) {
    base::http::Response r;
    r.status_code = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    answers.emplace_back(std::move(r));
    return *this;
  }
  FakeTransport& Fail(base::ErrorPtr err) {
    answers.emplace_back(std::move(err));
    return *this;
  }

  std::deque<base::Result<base::http::Response>> answers;
  std::vector<base::http::Request> requests;
};

// Every value of a header field in the request, in order.
inline std::vector<std::string> HeaderValues(const base::http::Request& r, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& h : r.headers) {
    if (base::http::SameHeaderName(h.name, name)) out.push_back(h.value);
  }
  return out;
}

}  // namespace ox_test
