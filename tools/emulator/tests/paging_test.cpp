// Paging of the three collections: `limit`/`start` in, first/next links with
// `start` out, total_count, and the edges of the paging parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/emulator.h"
#include "test_helpers.h"

namespace {

using emutest::Api;
using emutest::Json;

// The tests walk collections through the links in the answers, as a client would, and compare the
// names gathered with the seeded ones. The fixture starts an emulator with a page size of 2 and
// seeds five gateways and five connections, so a full walk takes pages of 2, 2 and 1. FollowPages
// collects the pages and names of such a walk into a Walk, while the limit and error tests look at
// single answers. GoogleTest builds the fixture anew for each test, so deletions and page size
// changes do not carry over.
struct Walk {
  std::vector<nlohmann::json> pages;
  std::vector<std::string> names;  // every item's name, in order
};

// Follows next links from the first page until there is none (at most 20).
Walk FollowPages(e2e::Emulator& emu, const std::string& token, const std::string& first_path,
                 const std::string& items_key) {
  Walk walk;
  std::string path = first_path;
  // The cap ends the walk if next links ever form a circle.
  for (int i = 0; i < 20; ++i) {
    // A first path such as /v1/locations?limit=1 lacks the version and gets it from Api. A next
    // link already carries one, and Api would append a second.
    const bool versioned = path.find("version=") != std::string::npos;
    const auto answer = versioned ? emu.Call("GET", path, "", {{"Authorization", token}}) : Api(emu, token, "GET", path);
    // GoogleTest's fatal assertions need a void function, so this one records the failure and the
    // next line leaves the loop.
    EXPECT_EQ(answer.status, 200) << path << " " << answer.body;
    if (answer.status != 200) break;
    const auto page = Json(answer);
    // at() throws when the key is absent, so a wrong items_key cannot pass for an empty page.
    for (const auto& item : page.at(items_key)) walk.names.push_back(item.at("name").get<std::string>());
    walk.pages.push_back(page);
    if (!page.contains("next")) break;
    path = emutest::Relative(emu, page["next"]["href"].get<std::string>());
  }
  return walk;
}

class Paging : public ::testing::Test {
 protected:
  Paging() : emu_(std::vector<std::string>{"--page-size", "2"}) {
    token_ = emutest::Bearer(emu_.Login("demo-key"));
    // A count of 5 yields gw-1 to gw-5. The gateway of the other account must not show up in the
    // demo account's lists or totals.
    const auto seeded = emu_.Seed({{"gateways",
                                    {{{"account", "acct-demo"}, {"name", "gw"}, {"count", 5}},
                                     {{"account", "acct-partner"}, {"name", "other"}}}}});
    gateway_id_ = seeded["gateways"][0]["id"].get<std::string>();
    // Connections refer to a gateway by id, which is known only once the first seed has answered;
    // hence the second Seed call.
    nlohmann::json connections = nlohmann::json::array();
    for (int i = 1; i <= 5; ++i) {
      connections.push_back({{"gateway_id", gateway_id_},
                             {"name", "conn-" + std::to_string(i)},
                             {"network_id", "crn:v1:quorvel:public:is:us-south:a/acct-demo::vpc:v" + std::to_string(i)}});
    }
    emu_.Seed({{"connections", connections}});
  }

  e2e::Emulator emu_;
  std::string token_;
  std::string gateway_id_;
};

TEST_F(Paging, GatewaysAndConnectionsSpreadOverThreePages) {
  const struct {
    std::string path;
    std::string items;
    std::string prefix;
  } collections[] = {
      {"/v1/ostrel_gateways", "ostrel_gateways", "gw-"},
      {"/v1/ostrel_gateways/" + gateway_id_ + "/connections", "connections", "conn-"},
  };
  for (const auto& c : collections) {
    SCOPED_TRACE(c.path);
    const Walk walk = FollowPages(emu_, token_, c.path, c.items);
    ASSERT_EQ(walk.pages.size(), 3u);
    EXPECT_EQ(walk.names, (std::vector<std::string>{c.prefix + "1", c.prefix + "2", c.prefix + "3", c.prefix + "4",
                                                    c.prefix + "5"}));
    // The first link spells out the limit in force, although the walk's first request names none.
    const std::string first = emu_.base_url() + c.path + "?limit=2&version=2020-03-31";
    for (size_t i = 0; i < walk.pages.size(); ++i) {
      const auto& page = walk.pages[i];
      EXPECT_EQ(page["total_count"], 5);
      EXPECT_EQ(page["limit"], 2);
      EXPECT_EQ(page["first"]["href"], first);
      // Of the three pages, 0 and 1 have a successor and page 2 has none.
      EXPECT_EQ(page.contains("next"), i < 2);
      if (i < 2) {
        const std::string next = page["next"]["href"];
        // The start value is treated as opaque: the text before it and the version after it are
        // checked, the token itself is not.
        EXPECT_EQ(next.rfind(emu_.base_url() + c.path + "?limit=2&start=", 0), 0u) << next;
        EXPECT_NE(next.find("&version=2020-03-31"), std::string::npos) << next;
      }
    }
  }
}

TEST_F(Paging, LocationsPageLikeTheRest) {
  const Walk walk = FollowPages(emu_, token_, "/v1/locations?limit=1", "locations");
  // Four locations at one per page fill four pages exactly; the last must carry no next link, or
  // the walk would ask for a fifth.
  EXPECT_EQ(walk.pages.size(), 4u);
  EXPECT_EQ(walk.names, (std::vector<std::string>{"us-south", "us-east", "eu-de", "jp-tok"}));
}

TEST_F(Paging, LimitOverridesThePageSizeAndZeroMeansThePageSize) {
  const struct {
    std::string query;
    size_t items;
    int limit;
  } cases[] = {{"?limit=3", 3, 3}, {"?limit=0", 2, 2}, {"?limit=100", 5, 100}, {"", 2, 2}};
  // With five gateways, limit=3 gives 3 items and limit=0 falls back to 2. For limit=100 all 5
  // come back, yet the answer still reports 100, the limit and not the item count.
  for (const auto& c : cases) {
    const auto answer = Api(emu_, token_, "GET", "/v1/ostrel_gateways" + c.query);
    ASSERT_EQ(answer.status, 200) << c.query;
    const auto page = Json(answer);
    EXPECT_EQ(page["ostrel_gateways"].size(), c.items) << c.query;
    EXPECT_EQ(page["limit"], c.limit) << c.query;
  }
  emu_.SetPageSize(4);
  EXPECT_EQ(Json(Api(emu_, token_, "GET", "/v1/ostrel_gateways"))["ostrel_gateways"].size(), 4u);
}

TEST_F(Paging, RecordsDeletedBetweenPagesNeitherRepeatNorHideOthers) {
  const auto first = Json(Api(emu_, token_, "GET", "/v1/ostrel_gateways"));
  ASSERT_TRUE(first.contains("next"));
  // Delete one record already seen and the first one of the next page.
  const auto state = emu_.State();
  // The first page held gw-1 and gw-2. After the deletions gw-1, gw-4 and gw-5 remain, so a start
  // token that meant "skip two" would lose gw-4. The link also has to work although gw-3, which it
  // would have led to, is gone.
  for (const auto& g : state["gateways"]) {
    if (g["name"] == "gw-2" || g["name"] == "gw-3") {
      EXPECT_EQ(Api(emu_, token_, "DELETE", "/v1/ostrel_gateways/" + g["id"].get<std::string>()).status, 204);
    }
  }
  const Walk rest = FollowPages(emu_, token_, emutest::Relative(emu_, first["next"]["href"]), "ostrel_gateways");
  EXPECT_EQ(rest.names, (std::vector<std::string>{"gw-4", "gw-5"}));
}

TEST_F(Paging, BadPagingParametersAreRefusedWithTheirName) {
  const struct {
    std::string query;
    std::string target;
  } cases[] = {
      {"?limit=-1", "limit"}, {"?limit=101", "limit"}, {"?limit=ten", "limit"}, {"?limit=", "limit"},
      {"?start=bm90LWEtdG9rZW4", "start"},  // base64 of text that is no start token
      {"?start=%25%25", "start"},
  };
  // 101 is one above the largest limit accepted, and an empty limit is an error, unlike an absent
  // one. The start value %25%25 arrives as two percent signs after URL decoding, which is not
  // base64.
  for (const auto& c : cases) {
    const auto answer = Api(emu_, token_, "GET", "/v1/ostrel_gateways" + c.query);
    EXPECT_EQ(answer.status, 400) << c.query;
    const auto body = Json(answer);
    EXPECT_EQ(body["errors"][0]["code"], "invalid_parameter") << c.query;
    EXPECT_EQ(body["errors"][0]["target"]["name"], c.target) << c.query;
    EXPECT_EQ(body["errors"][0]["target"]["type"], "parameter") << c.query;
  }
}

}  // namespace
