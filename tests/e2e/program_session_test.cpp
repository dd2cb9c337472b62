// A session as the user's own program lives it, on every system the program
// is built for (tests/e2e/windows-suites.txt runs it against ox-cli.exe):
// a renewal saved back and read by the next run, the trace file with its
// secrets masked, and texts outside ASCII on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "service_fixture.h"

namespace {

using e2e::kWho;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ProgramSession : public e2e::ServiceTest {};

TEST_F(ProgramSession, ARenewalIsSavedWholeAndTheNextRunUsesItWithTheTraceMasked) {
  const auto before = home_.ReadHostConfig();
  emu_->ExpireTokens();
  const auto trace = home_.dir() / "trace.log";
  auto first = home_.Run({"locations"}, "", {{"SKYLOOM_TRACE", e2e::CliPath(trace)}});
  ASSERT_EQ(first.exit_status, 0) << first.out << first.err;
  EXPECT_EQ(first.out.rfind("Listing Ostrel Service locations " + std::string(kWho) + "OK\n", 0), 0u) << first.out;

  // The token keys changed, everything else is as the host wrote it.
  const auto after = home_.ReadHostConfig();
  ASSERT_TRUE(after.is_object()) << Slurp(home_.ConfigFile());
  EXPECT_NE(after["IAMToken"], before["IAMToken"]);
  EXPECT_NE(after["IAMRefreshToken"], before["IAMRefreshToken"]);
  // Compared as values: the save writes the keys in its own order.
  auto rest = [](const nlohmann::ordered_json& c) {
    nlohmann::json plain = c;
    plain.erase("IAMToken");
    plain.erase("IAMRefreshToken");
    return plain;
  };
  EXPECT_EQ(rest(after), rest(before));
  // Replaced whole: no temporary file of the save is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(home_.dir())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "left behind: " << name;
  }

  // The trace shows the exchange, never a token or the key.
  const std::string text = Slurp(trace);
  EXPECT_NE(text.find("REQUEST:"), std::string::npos) << text;
  EXPECT_NE(text.find("Authorization: [PRIVATE DATA HIDDEN]"), std::string::npos) << text;
  auto access = [](const nlohmann::ordered_json& c) {
    return c["IAMToken"].get<std::string>().substr(std::string("Bearer ").size());
  };
  for (const std::string& secret : {access(before), access(after), before["IAMRefreshToken"].get<std::string>(),
                                   after["IAMRefreshToken"].get<std::string>()}) {
    ASSERT_GT(secret.size(), 5u);
    EXPECT_EQ(text.find(secret), std::string::npos) << "a token in the trace";
  }

  // The next run reads the saved token: one service request, no renewal.
  emu_->ClearRequests();
  auto second = home_.Run({"locations"});
  EXPECT_EQ(second.exit_status, 0) << second.out << second.err;
  EXPECT_EQ(second.out, first.out);
  const auto requests = emu_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/locations");
  EXPECT_EQ(home_.ReadHostConfig(), after);
}

TEST_F(ProgramSession, ArgumentsOutsideAsciiReachTheServiceAsUtf8) {
  const std::string name = "Jos\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC";  // José-日本
  auto r = home_.Run({"gateway-create", "--name", name, "--location", "us-south"});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  const auto requests = ServiceRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, R"({"location":"us-south","name":")" + name + "\"}");
  EXPECT_NE(r.out.find(name), std::string::npos) << r.out;
}

}  // namespace
