// The "did you mean" choice: which names count as close to a mistyped one.
#include "base/cli/nearest_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace base::cli {
namespace {

TEST(EditDistance, CountsEachInsertionDeletionSubstitutionAndSwapOnce) {
  const struct {
    const char* a;
    const char* b;
    size_t distance;
  } cases[] = {
      {"", "", 0},           {"gateways", "gateways", 0}, {"gatways", "gateways", 1}, {"gatewayss", "gateways", 1},
      {"gatexays", "gateways", 1}, {"nmae", "name", 1},   {"abc", "", 3},             {"", "abc", 3},
      {"ca", "abc", 3},      {"kitten", "sitting", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance);
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance);
  }
}

TEST(NearestName, ClosestFirstThenTheFirstListedThenABeginning) {
  const std::vector<std::string> names = {"gateways", "gws", "gateway", "gw", "gateway-create", "gateway-delete",
                                          "locations", "locs", "location", "loc"};
  const struct {
    const char* given;
    std::optional<std::string> nearest;
  } cases[] = {
      {"gatways", "gateways"},           // one letter missing
      {"gatewya", "gateway"},            // two letters swapped
      {"gws2", "gws"},                   // one too many
      {"gateway-del", "gateway-delete"},  // a beginning of three or more
      {"locati", "location"},            // a beginning of two names: the first listed
      {"lo", "loc"},                     // one letter missing from a short alias
      {"zz", std::nullopt},              // too short a beginning, and every short alias two edits off
      {"xy", std::nullopt},              // two edits from "gw", but that is all of it
      {"deploy", std::nullopt},
      {"gateways", std::nullopt},        // a name itself is no typo
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(NearestName(c.given, names), c.nearest);
  }
  EXPECT_EQ(NearestName("anything", {}), std::nullopt);
}

}  // namespace
}  // namespace base::cli
