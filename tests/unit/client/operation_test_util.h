// Helpers shared by the operation tests: hand-made responses and the request
// a parameter record builds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/error.h"
#include "base/http/message.h"
#include "client/api_client.h"
#include "sdk/common/rest/request.h"

namespace client_test {

inline base::http::Response Answer(int status, std::string body) {
  base::http::Response r;
  r.status_code = status;
  r.body = std::move(body);
  return r;
}

// What the builder makes of a request for url: the path it fills in and the
// ready request (query merged, body encoded).
struct Built {
  std::string path;
  base::http::Request request;
};

inline Built Build(const client::RequestBuilder& builder, const std::string& method, const std::string& url) {
  Built out;
  out.path = builder.PopulatePath(url);
  sdk::rest::Request request(method, out.path);
  EXPECT_EQ(builder.PopulateRequest(request), nullptr);
  auto ready = request.Build();
  EXPECT_TRUE(ready.ok()) << base::MessageOf(ready.error());
  if (ready.ok()) out.request = *ready;
  return out;
}

// Recognises one kind of error.
using Kind = std::function<bool(const base::ErrorPtr&)>;
template <class E>
Kind KindOf() {
  return [](const base::ErrorPtr& e) { return base::Is<E>(e); };
}

// A well-formed error body of the service and its text.
inline const char kErrorBody[] =
    R"({"errors":[{"code":"not_found","message":"Gateway not found","more_info":"https://docs.example/ox"}],)"
    R"("trace":"7d5c-aa1"})";
inline const char kErrorText[] =
    "Error code: not_found\nError message: Gateway not found\nFor more details, refer to: https://docs.example/ox\n"
    "Trace ID: 7d5c-aa1\n";

}  // namespace client_test
