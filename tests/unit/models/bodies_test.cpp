/*
 * Checks how request bodies, list pages and location details are written as JSON and read back.
 * Request bodies are built field by field and their compact encoding is compared with exact text,
 * so key order, escaping and left-out fields all count. List pages and location details start from
 * JSON instead: they are decoded, inspected through their fields and the ItemsOf and HrefOf
 * helpers, then encoded again. Much of the work is in telling absent from present but empty: an
 * unset field is dropped, while a missing list is still written as null.
 */
#include <gtest/gtest.h>

#include "model_test_util.h"
#include "models/bodies/connection_bodies.h"
#include "models/bodies/connection_list_body.h"
#include "models/bodies/gateway_bodies.h"
#include "models/bodies/gateway_list_body.h"
#include "models/bodies/location_list_body.h"
#include "models/location_detail.h"

namespace {

using namespace models;
using namespace models::bodies;
using models_test::Decode;
using models_test::RoundTrip;

TEST(RequestBodies, CompactEncoding) {
  // Each row holds text that is already encoded, so one table can cover bodies of different types.
  struct Case {
    const char* name;
    std::string got;
    const char* want;
  };
  PostOstrelGatewaysBody full;
  full.Global = true;
  full.Location = "us-south";
  full.Name = "gw";
  full.ResourceGroup = PostOstrelGatewaysParamsBodyResourceGroup{"0b6c0a3e-1f1a-4c1b-9d5e-0123456789ab"};
  PostOstrelGatewaysBody global_false;
  // A flag set to false is still a value and has to be written; only an unset one is left out. If
  // the encoder dropped false, the server could not tell this body from the all-empty one.
  global_false.Global = false;
  PostOstrelGatewaysBody empty_group;
  empty_group.Name = "gw";
  // A group that is present but has no id is written as an empty object, unlike the group never
  // set in the bodies around it.
  empty_group.ResourceGroup = PostOstrelGatewaysParamsBodyResourceGroup{};
  PatchOstrelGatewaysIDBody rename;
  rename.Name = "new";
  PatchOstrelGatewaysIDBody local;
  local.Global = false;
  PostOstrelGatewaysGatewayIDConnectionsBody vpc;
  vpc.NetworkID = "crn:v1:bluemix:public:is:us-south:a/acct::vpc:r006";
  vpc.NetworkType = "vpc";
  PostOstrelGatewaysGatewayIDConnectionsBody classic;
  classic.Name = "c<1>&";
  classic.NetworkType = "classic";
  PostOstrelGatewaysGatewayIDConnectionsIDActionsBody approve;
  approve.Action = "approve";

  const Case cases[] = {
      {"create, all empty", PostOstrelGatewaysBody{}.MarshalBinary(), "{}"},
      {"create, global absent", empty_group.MarshalBinary(), R"({"name":"gw","resource_group":{}})"},
      {"create, global false", global_false.MarshalBinary(), R"({"global":false})"},
      {"create, every field", full.MarshalBinary(),
       R"({"global":true,"location":"us-south","name":"gw","resource_group":{"id":"0b6c0a3e-1f1a-4c1b-9d5e-0123456789ab"}})"},
      {"update, name only", rename.MarshalBinary(), R"({"name":"new"})"},
      {"update, global false", local.MarshalBinary(), R"({"global":false})"},
      {"update, all empty", PatchOstrelGatewaysIDBody{}.MarshalBinary(), "{}"},
      {"connection, network only", vpc.MarshalBinary(),
       R"({"network_id":"crn:v1:bluemix:public:is:us-south:a/acct::vpc:r006","network_type":"vpc"})"},
      {"connection, escaped name", classic.MarshalBinary(),
       R"({"name":"c\u003c1\u003e\u0026","network_type":"classic"})"},
      {"connection, all empty", PostOstrelGatewaysGatewayIDConnectionsBody{}.MarshalBinary(), "{}"},
      {"rename connection, all empty", PatchOstrelGatewaysGatewayIDConnectionsIDBody{}.MarshalBinary(), "{}"},
      {"action", approve.MarshalBinary(), R"({"action":"approve"})"},
      {"action, all empty", PostOstrelGatewaysGatewayIDConnectionsIDActionsBody{}.MarshalBinary(), "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  // Decoding keeps "global absent" apart from "global false".
  EXPECT_FALSE(Decode<PostOstrelGatewaysBody>("{}").Global.has_value());
  EXPECT_EQ(Decode<PostOstrelGatewaysBody>(R"({"global":false})").Global, std::optional<bool>(false));
  // The key is spelt Global here and global in the encoder's output: decoding matches field names
  // without regard to case.
  EXPECT_EQ(Decode<PatchOstrelGatewaysIDBody>(R"({"Global":true,"name":"x"})").Global,
            std::optional<bool>(true));
}

TEST(ListBodies, GatewayPages) {
  // An empty body object: no gateways, no next link.
  const auto empty = Decode<GetOstrelGatewaysOKBody>("{}");
  EXPECT_FALSE(empty.Next.has_value());
  EXPECT_TRUE(ItemsOf(empty.OstrelGateways).empty());
  // The two absent fields differ on output: next disappears, while the list key stays with null.
  EXPECT_EQ(empty.MarshalBinary(), R"({"ostrel_gateways":null})");

  // The input keys are deliberately out of output order, and total_count is 0, which must survive
  // as a present value rather than vanish as a default.
  const auto page = Decode<GetOstrelGatewaysOKBody>(
      R"({"ostrel_gateways":[{"id":"g1"},null,{"id":"g2","global":true}],"total_count":0,
          "next":{"href":"https://h/v1/ostrel_gateways?limit=50&start=abc%3D"},"limit":50,
          "first":{"href":"https://h/v1/ostrel_gateways?limit=50"}})");
  ASSERT_TRUE(page.Next && page.Next->Href);
  EXPECT_EQ(*page.Next->Href, "https://h/v1/ostrel_gateways?limit=50&start=abc%3D");
  // The null between the two gateways keeps its slot, so the size is 3 and g2 stays at index 2.
  // Code that walks the items has to test each one before using it.
  ASSERT_EQ(ItemsOf(page.OstrelGateways).size(), 3u);
  EXPECT_EQ((*page.OstrelGateways)[0]->ID, "g1");
  EXPECT_FALSE((*page.OstrelGateways)[1].has_value());
  EXPECT_EQ(page.MarshalBinary(),
            R"({"first":{"href":"https://h/v1/ostrel_gateways?limit=50"},"limit":50,)"
            R"("next":{"href":"https://h/v1/ostrel_gateways?limit=50\u0026start=abc%3D"},"total_count":0,)"
            R"("ostrel_gateways":[{"created_at":"0001-01-01T00:00:00.000Z","id":"g1"},null,)"
            R"({"created_at":"0001-01-01T00:00:00.000Z","global":true,"id":"g2"}]})");

  // A next link whose href is null is present, without a target.
  const auto null_href = Decode<GetOstrelGatewaysOKBody>(R"({"next":{"href":null},"ostrel_gateways":[]})");
  ASSERT_TRUE(null_href.Next.has_value());
  // A caller has to check both levels, the link and then its href, before following it.
  EXPECT_FALSE(null_href.Next->Href.has_value());
  EXPECT_EQ(null_href.MarshalBinary(), R"({"next":{"href":null},"ostrel_gateways":[]})");

  // HrefOf folds both checks into one: it gives the target when there is one, and nothing for a
  // link with a null href or for no link at all.
  EXPECT_EQ(HrefOf(page.Next),
            std::optional<std::string>("https://h/v1/ostrel_gateways?limit=50&start=abc%3D"));
  EXPECT_EQ(HrefOf(null_href.Next), std::nullopt);
  EXPECT_EQ(HrefOf(empty.Next), std::nullopt);
}

TEST(ListBodies, ConnectionAndLocationPages) {
  const auto no_connections = Decode<GetOstrelGatewaysGatewayIDConnectionsOKBody>(R"({"limit":50})");
  EXPECT_TRUE(ItemsOf(no_connections.Connections).empty());
  EXPECT_EQ(no_connections.MarshalBinary(), R"({"connections":null,"limit":50})");
  // Mixed-case keys are accepted on input and come back in the encoder's lower-case spelling, with
  // connections ahead of next.
  EXPECT_EQ(
      RoundTrip<GetOstrelGatewaysGatewayIDConnectionsOKBody>(
          R"({"Next":{"HREF":"https://n?start=2"},"CONNECTIONS":[{"network_type":"direct","id":"c1"}]})"),
      R"({"connections":[{"id":"c1","network_type":"direct"}],"next":{"href":"https://n?start=2"}})");

  EXPECT_EQ(
      RoundTrip<GetLocationsOKBody>(
          R"({"locations":[{"type":"region","name":"us-south","billing_location":"us"}],"total_count":1})"),
      R"({"locations":[{"billing_location":"us","name":"us-south","type":"region"}],"total_count":1})");
  EXPECT_EQ(RoundTrip<GetLocationsOKBody>("{}"), R"({"locations":null})");
}

TEST(LocationDetail, LocalConnectionLocationsAlwaysWritten) {
  // The list of local connection locations is written as null even when the input lacks it, while
  // the equally absent billing_location is left out.
  EXPECT_EQ(RoundTrip<LocationDetail>(R"({"name":"us-south","type":"region"})"),
            R"({"local_connection_locations":null,"name":"us-south","type":"region"})");
  const auto d = Decode<LocationDetail>(
      R"({"local_connection_locations":[{"display_name":"Dallas","name":"us-south","type":"region"},{}],
          "billing_location":"us","name":"us-south"})");
  // The empty object counts as an item of its own, and the indented output below shows it as {}.
  ASSERT_EQ(ItemsOf(d.LocalConnectionLocations).size(), 2u);
  EXPECT_EQ((*d.LocalConnectionLocations)[0]->DisplayName, "Dallas");
  // The constructor argument is the indent for one level. Fields of a nested location sit three
  // levels deep (record, list, item), hence twelve spaces. An empty object stays on one line.
  base::json::Writer w("    ");
  d.Encode(w);
  EXPECT_EQ(w.str(),
            "{\n"
            "    \"billing_location\": \"us\",\n"
            "    \"local_connection_locations\": [\n"
            "        {\n"
            "            \"display_name\": \"Dallas\",\n"
            "            \"name\": \"us-south\",\n"
            "            \"type\": \"region\"\n"
            "        },\n"
            "        {}\n"
            "    ],\n"
            "    \"name\": \"us-south\"\n"
            "}");
}

}  // namespace
