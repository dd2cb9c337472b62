// Support for the end-to-end tests of the API client core: the real
// APIClient and plug-in context of this process pointed at a running
// emulator through the host file of an OxHome, a builder and a reader of
// plain parts, and the emulator's test certificates. A real tinyproxy on
// loopback is in support/tinyproxy.h.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/http/message.h"
#include "client/api_client.h"
#include "sdk/plugin/plugin_context.h"
#include "support/ox.h"
#include "support/tinyproxy.h"

namespace e2e {

// Sets variables in this process and restores them when it goes away.
class ProcessEnv {
 public:
  ProcessEnv() = default;
  ~ProcessEnv();
  ProcessEnv(const ProcessEnv&) = delete;
  ProcessEnv& operator=(const ProcessEnv&) = delete;
  void Set(const std::string& name, const std::optional<std::string>& value);
  void Apply(const std::map<std::string, std::optional<std::string>>& vars);

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Path placeholders, query, headers and a JSON body, as an operation would
// give them.
class PlainBuilder : public client::RequestBuilder {
 public:
  std::string PopulatePath(const std::string& url) const override;
  base::ErrorPtr PopulateRequest(sdk::rest::Request& request) const override;

  std::vector<std::pair<std::string, std::string>> path_params;  // placeholder, value
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> json_body;
};

// Keeps every response it reads.
class KeepingReader : public client::ResponseReader {
 public:
  base::ErrorPtr Read(const base::http::Response& response) override {
    responses.push_back(response);
    return nullptr;
  }
  std::vector<base::http::Response> responses;
};

// The plug-in context of this process over home's configuration directory
// (its variables applied to this process for the session's lifetime), and
// an APIClient on base_url + "/v1".
class CoreSession {
 public:
  CoreSession(OxHome& home, const std::string& base_url,
              std::shared_ptr<base::http::RoundTripper> http = nullptr,
              const std::map<std::string, std::optional<std::string>>& extra_env = {});

  sdk::plugin::PluginContext& context() { return *context_; }
  client::APIClient& api() { return *api_; }
  ProcessEnv& env() { return env_; }

 private:
  ProcessEnv env_;
  std::shared_ptr<sdk::plugin::PluginContext> context_;
  std::unique_ptr<client::APIClient> api_;
};

// A loopback port nobody listens on.
int FreePort();

// The directory of the emulator's test certificates (made on first use).
std::string TestCertsDir();

// The path of this test executable.
std::string SelfPath();

std::string ReadText(const std::string& path);

}  // namespace e2e
