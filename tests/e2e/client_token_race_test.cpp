// Two plug-in processes that find the access token expired at the same
// moment both want to renew with the same refresh token, which the token
// service takes once. The second waits for the first's renewal and uses the
// tokens it saved instead of spending the refresh token again (and being
// told that the login expired).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "client_core_support.h"
#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

bool WaitFor(const fs::path& file, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The child's part (run by the test below in two other processes): load the
// host file, say so, wait for the start signal, then make one service call
// and print what came of it.
TEST(ClientTokenRaceDriver, DISABLED_OneServiceCall) {
  const char* barrier = std::getenv("OX_RACE_DIR");
  const char* id = std::getenv("OX_RACE_ID");
  const char* base = std::getenv("SKYLOOM_OX_API_ENDPOINT");
  ASSERT_TRUE(barrier && id && base) << "run by ClientTokenRace only";
  auto context = sdk::plugin::InitPluginContext("ox-cli");
  ASSERT_FALSE(context->IAMToken().empty());
  std::ofstream(fs::path(barrier) / (std::string("ready-") + id)) << "ready";
  ASSERT_TRUE(WaitFor(fs::path(barrier) / "go", std::chrono::seconds(20)));
  client::APIClient api(*context, nullptr, [b = std::string(base) + "/v1"] { return b; });
  e2e::PlainBuilder builder;
  builder.query = {{"version", "2020-03-31"}};
  e2e::KeepingReader reader;
  auto res = api.Get("/locations", builder, &reader);
  if (res.ok()) {
    std::printf("RESULT status=%d\n", reader.responses.at(0).status_code);
  } else {
    std::printf("RESULT error=%s\n", res.error()->Message().c_str());
  }
  std::fflush(stdout);
}

TEST(ClientTokenRace, SecondRenewalUsesTheFirstOnesTokens) {
  e2e::Emulator emu;
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();  // the login itself is not under test
  const auto before = home.ReadHostConfig();
  emu.ExpireTokens();
  // The first renewal to arrive is held back, so the second process wants to
  // renew while it is out.
  emu.QueueFault({{"path", "/identity/token"}, {"kind", "delay"}, {"delay_ms", 700}, {"count", 1}});
  const fs::path barrier = home.dir() / "race";
  fs::create_directories(barrier);

  testsupport::ProcessResult results[2];
  std::thread children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = std::thread([&, i] {
      testsupport::ProcessOptions options;
      options.env = home.env();
      options.env["OX_RACE_DIR"] = barrier.string();
      options.env["OX_RACE_ID"] = std::to_string(i);
      options.timeout = std::chrono::seconds(60);
      results[i] = testsupport::RunProcess({e2e::SelfPath(), "--gtest_filter=ClientTokenRaceDriver.DISABLED_OneServiceCall",
                                    "--gtest_also_run_disabled_tests"},
                                   options);
    });
  }
  const bool ready = WaitFor(barrier / "ready-0", std::chrono::seconds(30)) &&
                     WaitFor(barrier / "ready-1", std::chrono::seconds(30));
  std::ofstream(barrier / "go") << "go";
  for (auto& t : children) t.join();
  ASSERT_TRUE(ready) << results[0].out << results[0].err << results[1].out << results[1].err;

  for (const auto& r : results) {
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("RESULT status=200\n"), std::string::npos) << r.out;
  }
  const auto log = emu.Requests();
  std::vector<std::string> renewals;
  for (const auto& r : log) {
    if (r.path == "/identity/token") renewals.push_back(r.body);
  }
  ASSERT_EQ(renewals.size(), 1u) << "one process renewed";
  const std::string spent = "grant_type=refresh_token&refresh_token=" +
                            before["IAMRefreshToken"].get<std::string>() + "&response_type=cloud_iam";
  EXPECT_EQ(renewals[0], spent);
  EXPECT_EQ(log.size(), 5u) << "two calls, one renewal, two retries";

  const auto after = home.ReadHostConfig();
  EXPECT_NE(after["IAMToken"], before["IAMToken"]);
  EXPECT_NE(after["IAMRefreshToken"], before["IAMRefreshToken"]);
  // The saved refresh token is the live one: it renews once more.
  emu.ExpireTokens();
  e2e::CoreSession session(home, emu.base_url());
  e2e::PlainBuilder builder;
  builder.query = {{"version", "2020-03-31"}};
  e2e::KeepingReader reader;
  auto res = session.api().Get("/locations", builder, &reader);
  ASSERT_TRUE(res.ok()) << base::MessageOf(res.error());
  EXPECT_EQ(reader.responses.at(0).status_code, 200);
}

}  // namespace
