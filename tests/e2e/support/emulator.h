// Runs the project's service emulator (ox-emulator) for a test: started on
// an ephemeral loopback port with the given flags, its base URL read from
// its first line of output, its control API wrapped in plain calls, and
// stopped when the object goes away. Failures of the control API throw
// std::runtime_error, which GoogleTest reports as a test failure.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace e2e {

struct EmulatorOptions {
  std::vector<std::string> args;  // extra flags, e.g. {"--deterministic", "--page-size", "2"}
  // HTTPS: the certificate and key to serve (both or neither), and the CA
  // file the control client trusts. With a certificate and no CA file the
  // control client does not verify the emulator's certificate.
  std::string cert;
  std::string key;
  std::string ca_file;
  std::string executable;  // empty: OX_EMULATOR_PATH
};

// One request the emulator received, as the control API reports it.
struct RecordedRequest {
  std::string method;
  std::string path;   // as sent, still percent-encoded
  std::string query;  // as sent, the text after '?'
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of a header (names without regard to case), or "".
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

struct TokenPair {
  std::string access_token;
  std::string refresh_token;
  int64_t expiration = 0;
};

// A plain HTTP answer from the emulator.
struct HttpAnswer {
  int status = 0;  // 0: no answer (connection failed or dropped)
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string error;  // what went wrong when status is 0
  std::string Header(const std::string& name) const;
};

class Emulator {
 public:
  Emulator() : Emulator(EmulatorOptions{}) {}
  // Plain HTTP with these extra flags, e.g. Emulator({"--deterministic"}).
  explicit Emulator(std::vector<std::string> args) : Emulator(OptionsWithArgs(std::move(args))) {}
  explicit Emulator(EmulatorOptions options);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  const std::string& base_url() const { return base_url_; }
  int port() const { return port_; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  // From fork to the base URL on standard output.
  std::chrono::microseconds startup_time() const { return startup_time_; }

  // Sends the signal and waits for the exit (killing after 5 s); returns the
  // exit code (-1 when it died of a signal). Idempotent.
  int Stop(int signal_number = 15);

  // Control API (see tools/emulator/README.md).
  void Reset();
  nlohmann::json Seed(const nlohmann::json& doc);
  nlohmann::json State();
  void SetPageSize(int64_t page_size);
  void SetTokenLifetime(int64_t seconds);
  void ExpireTokens(bool refresh_too = false);
  void AdvanceClock(int64_t seconds);
  nlohmann::json AddUser(const nlohmann::json& user);
  uint64_t QueueFault(const nlohmann::json& fault);
  void ClearFaults();
  std::vector<RecordedRequest> Requests();
  void ClearRequests();

  // Logs in at the token endpoint with an API key (client credentials sk:sk).
  TokenPair Login(const std::string& apikey);

  // Any request to the emulator; path includes the query. Times out after
  // `timeout` waiting for the answer.
  HttpAnswer Call(const std::string& method, const std::string& path, const std::string& body = "",
                  const std::vector<std::pair<std::string, std::string>>& headers = {},
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

 private:
  static EmulatorOptions OptionsWithArgs(std::vector<std::string> args) {
    EmulatorOptions options;
    options.args = std::move(args);
    return options;
  }
  nlohmann::json Control(const std::string& method, const std::string& what, const nlohmann::json& body,
                         int expected_status);

  EmulatorOptions options_;
  std::unique_ptr<testsupport::BackgroundProcess> process_;
  std::string base_url_;
  int port_ = 0;
  std::chrono::microseconds startup_time_{0};
};

}  // namespace e2e
