// A plug-in context over a host file in a temporary directory, with a
// token refresher the test controls, for the API client core tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/http/message.h"
#include "client/api_client.h"
#include "sdk/configuration/core_config/repository.h"
#include "sdk/plugin/plugin_context.h"
#include "unit/configuration/test_support.h"

namespace ox_test {

// Reads every response it is given; fails with a fixed error for the
// statuses listed in fail_on.
class RecordingReader : public client::ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override {
    statuses.push_back(response.status_code);
    for (int s : fail_on) {
      if (s == response.status_code) return base::MakeError("reader: status " + std::to_string(s));
    }
    return nullptr;
  }
  std::vector<int> statuses;
  std::vector<int> fail_on;
};

class ClientContext {
 public:
  explicit ClientContext(const std::string& host_json) {
    env_.Set("SKYLOOM_CLI", "skyloom");
    env_.Set("CERUVEX_CLI", std::nullopt);
    env_.Set("SKYLOOM_HTTP_TIMEOUT", std::nullopt);
    env_.Set("CERUVEX_HTTP_TIMEOUT", std::nullopt);
    WriteFile(dir_ / "config.json", host_json);
    store_ = sdk::core_config::NewCoreConfigFromPersistor(
        std::make_shared<sdk::configuration::DiskPersistor>(dir_ / ".cf/config.json"),
        std::make_shared<sdk::configuration::DiskPersistor>(dir_ / "config.json"),
        [this](const base::ErrorPtr& err) { store_errors.push_back(base::MessageOf(err)); });
    context_ = sdk::plugin::createPluginContext(
        dir_ / "plugins/ox-cli", store_, [this](sdk::core_config::ReadWriter& config) -> base::Result<std::string> {
          ++refreshes;
          if (!refresh) return base::MakeError("no refresher");
          return refresh(config);
        });
  }

  sdk::plugin::PluginContext& context() { return *context_; }
  sdk::core_config::ReadWriter& store() { return *store_; }
  ScopedEnv& env() { return env_; }
  const TempDir& dir() const { return dir_; }

  std::function<base::Result<std::string>(sdk::core_config::ReadWriter&)> refresh;
  int refreshes = 0;
  std::vector<std::string> store_errors;

 private:
  TempDir dir_;
  ScopedEnv env_;
  std::shared_ptr<sdk::core_config::ReadWriter> store_;
  std::shared_ptr<sdk::plugin::PluginContext> context_;
};

}  // namespace ox_test
