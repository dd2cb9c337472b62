// The preserved-key map read on first use: whatever happens to it first, it
// behaves as if the bytes had been read at once.
#include "sdk/configuration/core_config/raw_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using sdk::core_config::RawMap;

// Out-of-order keys, an exponent and a nested object, so a difference between the two ways of
// reading shows up in the comparisons.
constexpr const char* kFile = R"({"b":1e2,"A":{"z":[1,2]},"x":"y"})";

// On failure this records the error and returns an empty string, so the calling test goes on to
// its remaining checks.
std::string marshal(RawMap& m) {
  auto bytes = m.Marshal();
  EXPECT_TRUE(bytes) << bytes.error()->Message();
  return bytes ? *bytes : std::string();
}

TEST(RawMap, ReadLaterActsLikeReadNow) {
  struct Case {
    const char* name;
    std::function<void(RawMap&)> then;
  };
  // Unmarshal returns an error that is null on success, so EXPECT_TRUE marks the inputs that must
  // be refused and EXPECT_FALSE those that must be read, null among them.
  const Case cases[] = {
      {"nothing", [](RawMap&) {}},
      {"set a key", [](RawMap& m) { m.SetString("X", "new"); }},
      {"failed read", [](RawMap& m) { EXPECT_TRUE(m.Unmarshal("[1,2]")); }},
      {"broken read", [](RawMap& m) { EXPECT_TRUE(m.Unmarshal("{\"a\":")); }},
      {"read null", [](RawMap& m) { EXPECT_FALSE(m.Unmarshal("null")); }},
      {"read another", [](RawMap& m) { EXPECT_FALSE(m.Unmarshal(R"({"other":true})")); }},
      {"clear", [](RawMap& m) { m.Clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawMap now;
    ASSERT_FALSE(now.Unmarshal(kFile));
    c.then(now);
    RawMap later;
    later.UnmarshalLater(kFile);
    // In the "nothing" case the step touches neither map, so the Members() call below is what
    // first makes the later map read its bytes.
    c.then(later);
    EXPECT_EQ(later.Members(), now.Members());
    EXPECT_EQ(later.Empty(), now.Empty());
    EXPECT_EQ(marshal(later), marshal(now));
  }
}

TEST(RawMap, ReadLaterKeepsNumbersAndKeysAsWritten) {
  RawMap m;
  m.UnmarshalLater(R"({"Token":"old","n":123456789012345678901234567890,"f":-0.0})");
  // The stored key is "Token". Setting "token" replaces it despite the different letter case, and
  // the new spelling is the one written out.
  m.SetString("token", "new");
  EXPECT_EQ(marshal(m), "{\n  \"f\": -0.0,\n  \"n\": 123456789012345678901234567890,\n  \"token\": \"new\"\n}");

  RawMap null_file;
  null_file.UnmarshalLater("null");
  EXPECT_TRUE(null_file.Empty());
  EXPECT_EQ(marshal(null_file), "{}");
}

}  // namespace
