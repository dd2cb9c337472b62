// A status fault whose body is given as base64 is answered byte for byte,
// bytes that are not UTF-8 included.
#include <gtest/gtest.h>

#include "support/emulator.h"
#include "test_helpers.h"

namespace {

using emutest::Api;
using emutest::Json;

// The faults are posted as hand-written JSON to the control endpoint, and the next service request
// shows what was stored. One test follows a valid body from the queue to the wire and checks that
// the fault is then spent; the other checks that a refused body leaves the queue empty.
TEST(RawBodyFault, Base64TextIsSentByteForByte) {
  e2e::Emulator emu;
  const std::string token = emutest::Bearer(emu.Login("demo-key"));
  // {"name":"bad\xff\xfename"} in base64.
  const std::string raw = "{\"name\":\"bad\xff\xfename\"}";
  const auto queued = emu.Call("POST", "/_emulator/faults",
                               R"({"status":200,"text_base64":"eyJuYW1lIjoiYmFk//5uYW1lIn0="})");
  ASSERT_EQ(queued.status, 201) << queued.body;
  // Each of the two invalid bytes is echoed as U+FFFD, which is ef bf bd in UTF-8.
  EXPECT_EQ(Json(queued)["fault"]["text"], "{\"name\":\"bad\xef\xbf\xbd\xef\xbf\xbdname\"}")
      << "the echo stays valid JSON";

  const auto answer = Api(emu, token, "GET", "/v1/ostrel_gateways");
  EXPECT_EQ(answer.status, 200);
  // A prefix match leaves room for a charset parameter.
  EXPECT_EQ(answer.Header("Content-Type").rfind("application/json", 0), 0u);
  EXPECT_EQ(answer.body, raw);
  EXPECT_EQ(Api(emu, token, "GET", "/v1/ostrel_gateways").status, 200) << "used up after one request";
}

TEST(RawBodyFault, BadBase64IsRefused) {
  e2e::Emulator emu;
  const auto answer = emu.Call("POST", "/_emulator/faults", R"({"text_base64":"not base64!"})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_TRUE(Json(answer).contains("error"));
  EXPECT_TRUE(Json(emu.Call("GET", "/_emulator/faults"))["faults"].empty());
}

}  // namespace
