// A connection operation client wired to a loopback server: a real plug-in
// context over a throw-away host configuration (with a stored token), the
// real API client core and transport, and a server that records each
// request and answers with the status and body a test queues.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/connection/connection_client.h"
#include "sdk/plugin/plugin_context.h"
#include "unit/configuration/test_support.h"
#include "unit/http/http_test_env.h"
#include "unit/http/loopback_server.h"

namespace ox_test {

class ConnectionService : public ::testing::Test {
 protected:
  struct Answer {
    int status = 200;
    std::string body;
  };

  ConnectionService()
      : server_([this](const httptest::ReceivedRequest&) {
          std::lock_guard<std::mutex> lock(mu_);
          Answer a;
          if (!answers_.empty()) {
            a = answers_.front();
            answers_.pop_front();
          }
          base::http::Headers headers;
          if (!a.body.empty()) headers.push_back({"Content-Type", "application/json"});
          return httptest::RawResponse(a.status, "", headers, a.body);
        }) {
    for (const char* n : {"SKYLOOM_TRACE", "CERUVEX_TRACE", "SKYLOOM_HTTP_TIMEOUT", "CERUVEX_HTTP_TIMEOUT",
                          "SKYLOOM_CLI", "CERUVEX_CLI"}) {
      env_.Set(n, std::nullopt);
    }
    env_.Set("SKYLOOM_CONFIG_HOME", dir_.path().string());
    WriteFile(dir_ / "config.json", R"({"IAMToken":"Bearer tok-1","Locale":"en_US","HTTPTimeout":20})");
    context_ = sdk::plugin::InitPluginContext("ox-cli");
    client_ = client::connection::NewClient(*context_, nullptr, server_.BaseURL() + "/v1");
  }

  void Queue(int status, std::string body = "") {
    std::lock_guard<std::mutex> lock(mu_);
    answers_.push_back({status, std::move(body)});
  }

  std::vector<httptest::ReceivedRequest> Requests() const { return server_.requests(); }

  client::connection::ConnectionClient& client() { return *client_; }

  static constexpr const char* kVersion = "2020-03-31";

 private:
  TempDir dir_;
  ScopedEnv env_;
  httptest::NoProxyEnv no_proxy_;
  std::mutex mu_;
  std::deque<Answer> answers_;
  httptest::LoopbackServer server_;
  std::shared_ptr<sdk::plugin::PluginContext> context_;
  std::unique_ptr<client::connection::Client> client_;
};

}  // namespace ox_test
