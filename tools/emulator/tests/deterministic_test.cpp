// Deterministic mode: a fixed clock and numbered ids, so that the same calls
// give the same bytes on every run (apart from the port in the base URL).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/emulator.h"
#include "test_helpers.h"

namespace {

// Replaces every occurrence of the emulator's base URL by BASE.
std::string Portless(const e2e::Emulator& emu, std::string text) {
  // The search resumes where the replacement was put, so text already handled is not scanned
  // again.
  for (size_t at = text.find(emu.base_url()); at != std::string::npos; at = text.find(emu.base_url(), at)) {
    text.replace(at, emu.base_url().size(), "BASE");
  }
  return text;
}

// A fixed script of calls; returns each answer's status and body.
std::vector<std::string> Script(e2e::Emulator& emu) {
  std::vector<std::string> out;
  // The status has three digits and is followed by a space, so the JSON of a recorded answer
  // starts at offset 4; the tests below cut it there.
  const auto record = [&](const e2e::HttpAnswer& a) { out.push_back(std::to_string(a.status) + " " + Portless(emu, a.body)); };
  const auto login = emu.Call("POST", "/identity/token", "apikey=demo-key&grant_type=apikey",
                              {{"Authorization", "Basic c2s6c2s="}, {"Content-Type", "application/x-www-form-urlencoded"}});
  record(login);
  // The raw login body is parsed, not the recorded one, as the record carries the status in front.
  const std::string token = "Bearer " + nlohmann::json::parse(login.body)["access_token"].get<std::string>();
  const auto gw = emutest::Api(emu, token, "POST", "/v1/ostrel_gateways", R"({"name":"a","location":"us-south"})");
  record(gw);
  const std::string id = nlohmann::json::parse(gw.body)["id"];
  record(emutest::Api(emu, token, "POST", "/v1/ostrel_gateways/" + id + "/connections",
                      R"({"name":"c","network_type":"vpc","network_id":"crn:v1:quorvel:public:is:us-south:a/acct-partner::vpc:x"})"));
  record(emutest::Api(emu, token, "POST", "/v1/ostrel_gateways", R"({"name":"b","location":"jp-tok"})"));
  record(emutest::Api(emu, token, "GET", "/v1/ostrel_gateways?limit=1"));
  // This path does not exist on purpose: the error answer brings a trace id into the comparison.
  record(emutest::Api(emu, token, "GET", "/v1/ostrel_gateways/missing"));
  return out;
}

TEST(DeterministicMode, TheSameCallsGiveTheSameBytes) {
  // Both emulators are alive at once and so have different base URLs, which is why Script records
  // its answers through Portless.
  e2e::Emulator first({"--deterministic"});
  e2e::Emulator second({"--deterministic"});
  const auto a = Script(first);
  const auto b = Script(second);
  EXPECT_EQ(a, b);

  // The indexes follow the order of calls in Script: 0 is the login, 1 the first gateway, 2 its
  // connection and 5 the missing gateway.
  const auto gateway = nlohmann::json::parse(a[1].substr(4));
  EXPECT_EQ(gateway["id"], "a0000000-0000-4000-8000-000000000001");
  EXPECT_EQ(gateway["created_at"], "2020-03-31T10:00:00.000Z");
  // Gateways and connections are numbered apart: the connection also ends in 1, although a gateway
  // was created before it.
  EXPECT_EQ(nlohmann::json::parse(a[2].substr(4))["id"], "c0000000-0000-4000-8000-000000000001");
  EXPECT_EQ(nlohmann::json::parse(a[5].substr(4))["trace"], "trace-000001");

  // A reset restarts the sequences and the clock.
  first.AdvanceClock(3600);
  // The clock was moved an hour ahead first, so a reset that left it alone would show up as a
  // different created_at. The gateways of the first run must go too, as their names are used
  // again.
  first.Reset();
  EXPECT_EQ(Script(first), a);
}

TEST(DeterministicMode, TheClockMovesOnlyWhenTold) {
  e2e::Emulator emu({"--deterministic"});
  const auto token = emutest::Bearer(emu.Login("demo-key"));
  // The start time 10:00:00 plus 90 seconds gives 10:01:30. The milliseconds stay at .000, so the
  // real time spent between the calls does not count.
  emu.AdvanceClock(90);
  const auto created = emutest::Api(emu, token, "POST", "/v1/ostrel_gateways", R"({"name":"late","location":"us-east"})");
  EXPECT_EQ(nlohmann::json::parse(created.body)["created_at"], "2020-03-31T10:01:30.000Z");
}

// The counterpart of the tests above: without the option, two emulators given equal input must not
// agree.
TEST(RandomMode, IdsAndTokensDifferBetweenRuns) {
  e2e::Emulator first;
  e2e::Emulator second;
  EXPECT_NE(first.Login("demo-key").access_token, second.Login("demo-key").access_token);
  const std::string body = R"({"name":"a","location":"us-south"})";
  // Each emulator gets a token from its own login, as tokens are not shared between them.
  const auto a = emutest::Api(first, emutest::Bearer(first.Login("demo-key")), "POST", "/v1/ostrel_gateways", body);
  const auto b = emutest::Api(second, emutest::Bearer(second.Login("demo-key")), "POST", "/v1/ostrel_gateways", body);
  EXPECT_NE(nlohmann::json::parse(a.body)["id"], nlohmann::json::parse(b.body)["id"]);
}

}  // namespace
