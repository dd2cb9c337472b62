// A fixture for the resource commands end to end: one deterministic
// emulator per test suite, reset before every test, a fresh configuration
// directory logged in as demo@example.com ("Demo Account"), and helpers for
// the requests the service received and the key/value views the commands
// print with colour off.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/emulator.h"
#include "support/ox.h"

namespace e2e {

class ServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = std::make_unique<Emulator>(std::vector<std::string>{"--deterministic"}); }
  static void TearDownTestSuite() { emu_.reset(); }

  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    emu_->ClearRequests();
  }

  // Logs in again with the host's locale set (the start-up locale).
  void UseLocale(const std::string& locale) {
    home_.LoginAt(*emu_, "demo-key", "Demo Account", locale);
    emu_->ClearRequests();
  }

  // The requests on the service's paths, in order (the token service's left out).
  std::vector<RecordedRequest> ServiceRequests() {
    std::vector<RecordedRequest> out;
    for (auto& r : emu_->Requests()) {
      if (r.path.rfind("/v1/", 0) == 0) out.push_back(std::move(r));
    }
    return out;
  }

  static std::unique_ptr<Emulator> emu_;
  OxHome home_;
};

inline std::unique_ptr<Emulator> ServiceTest::emu_;

// One line of a two-column key/value view: the label padded to width, three
// blanks, the value, three blanks.
inline std::string Row(const std::string& label, const std::string& value, size_t width) {
  std::string line = label;
  if (line.size() < width) line.append(width - line.size(), ' ');
  return line + "   " + value + "   \n";
}

// A key/value view with empty headers: the blank header line, then the rows.
inline std::string KeyValueView(const std::vector<std::pair<std::string, std::string>>& rows) {
  size_t width = 0;
  for (const auto& [label, value] : rows) width = std::max(width, label.size());
  std::string out = std::string(width + 6, ' ') + "\n";
  for (const auto& [label, value] : rows) out += Row(label, value, width);
  return out;
}

}  // namespace e2e
