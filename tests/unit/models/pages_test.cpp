// A paged listing gathered with models::Pages: every item of every page, in
// the order received, whatever the pages hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/gateway.h"
#include "models/list.h"

namespace {

using models::Gateway;

std::optional<Gateway> Named(const std::string& name) {
  Gateway g;
  g.Name = name;
  return g;
}

// The names seen by ForEach, "-" for an absent item.
std::string Names(const models::Pages<Gateway>& pages) {
  std::string out;
  pages.ForEach([&out](const std::optional<Gateway>& g) { out += (g ? g->Name : "-") + " "; });
  return out;
}

TEST(Pages, ItemsOfEveryPageInOrderReceived) {
  models::Pages<Gateway> pages;
  models::List<Gateway> absent;  // a page without the list
  models::List<Gateway> empty = models::Items<Gateway>{};
  models::List<Gateway> first = models::Items<Gateway>{Named("a"), std::nullopt, Named("b")};
  models::List<Gateway> second = models::Items<Gateway>{Named("c")};
  pages.Add(absent);
  pages.Add(empty);
  EXPECT_TRUE(pages.empty());
  pages.Add(first);
  pages.Add(second);
  EXPECT_FALSE(pages.empty());
  EXPECT_EQ(Names(pages), "a - b c ");
  // The pages' own lists are handed over, not copied.
  EXPECT_TRUE(first->empty());
  EXPECT_TRUE(second->empty());

  base::json::Writer w;
  pages.Encode(w);
  const std::string json = w.Take();
  EXPECT_EQ(json.find("\"name\":\"a\""), json.find("\"name\""));
  EXPECT_NE(json.find("},null,{"), std::string::npos) << json;
  EXPECT_LT(json.find("\"name\":\"b\""), json.find("\"name\":\"c\"")) << json;
}

TEST(Pages, PageOfNullItemsIsNotEmpty) {
  models::Pages<Gateway> pages;
  models::List<Gateway> nulls = models::Items<Gateway>{std::nullopt};
  pages.Add(nulls);
  EXPECT_FALSE(pages.empty());
  EXPECT_EQ(Names(pages), "- ");
  base::json::Writer w;
  pages.Encode(w);
  EXPECT_EQ(w.Take(), "[null]");

  models::Pages<Gateway> none;
  base::json::Writer v;
  none.Encode(v);
  EXPECT_EQ(v.Take(), "[]");
}

}  // namespace
