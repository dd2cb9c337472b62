// The location commands end to end: the real ox-cli against the emulator's
// seeded locations.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

using e2e::KeyValueView;
using e2e::ServiceTest;

using e2e::kWho;

// The location list table with colour off: every column but the last padded
// to its widest cell, three blanks after every cell.
std::string ListTable(const std::vector<std::vector<std::string>>& rows) {
  // The header goes in as row zero, so it takes part in the width search below and is printed by
  // the same loop as the data rows.
  std::vector<std::vector<std::string>> all = {{"Location", "Location Type", "Billing Location"}};
  all.insert(all.end(), rows.begin(), rows.end());
  size_t w0 = 0, w1 = 0;
  for (const auto& r : all) {
    // Widths count bytes, which matches the printed columns only for ASCII cells. For the seeded
    // rows w0 is 8 ("Location" and "us-south" are equally long) and w1 is 13, set by the header
    // "Location Type" and not by "region".
    w0 = std::max(w0, r[0].size());
    w1 = std::max(w1, r[1].size());
  }
  std::string out;
  for (const auto& r : all) {
    // Neither subtraction can wrap below zero, since w0 and w1 are maxima over these same rows.
    // With w0 = 8 and w1 = 13, "eu-de" is followed by 8 - 5 + 3 = 6 blanks and "region" by 13 - 6
    // + 3 = 10. The last cell gets its three blanks without padding.
    out += r[0] + std::string(w0 - r[0].size() + 3, ' ') + r[1] + std::string(w1 - r[1].size() + 3, ' ') + r[2] +
           "   \n";
  }
  return out;
}

// The detail view of a location with its local connection locations.
std::string DetailView(const std::string& name, const std::string& billing,
                       const std::vector<std::pair<std::string, std::string>>* locals) {
  // The pair of empty strings closes this block of rows, just as one closes the rows of each local
  // location below.
  std::string out = KeyValueView({{"Name", name}, {"Type", "region"}, {"Billing Location", billing}, {"", ""}});
  out += "Local Connection Locations:" + std::string(6, ' ') + "\n";
  // A null pointer means the record has no list: the view stops right after the heading. An empty
  // vector is a different case and adds one more line further down.
  if (locals == nullptr) return out;
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& [n, t] : *locals) {
    // Each local location adds three rows, so three locations make nine, all laid out by a single
    // KeyValueView call.
    rows.push_back({"Name", n});
    rows.push_back({"Type", t});
    rows.push_back({"", ""});
  }
  // An empty list still prints a line of six blanks under the heading. This line is all that tells
  // it from a missing list.
  if (rows.empty()) return out + "      \n";
  return out + KeyValueView(rows);
}

using Locations = ServiceTest;

TEST_F(Locations, ListsTheSeededLocations) {
  auto r = home_.Run({"locations"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The comparison is exact, so the row order counts too: us-south stands before us-east, and a
  // listing sorted by name would fail here.
  EXPECT_EQ(r.out, std::string("Listing Ostrel Service locations ") + kWho + "OK\n" +
                       ListTable({{"us-south", "region", "us"},
                                  {"us-east", "region", "us"},
                                  {"eu-de", "region", "eu"},
                                  {"jp-tok", "region", "ap"}}));
  auto requests = ServiceRequests();
  // ASSERT stops the test here when the count is wrong. With EXPECT the lines below would index an
  // empty vector.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/locations");
  EXPECT_EQ(requests[0].query, "version=2020-03-31");  // no limit, no start
}

TEST_F(Locations, PagesMakeOneTable) {
  // Four seeded locations at three to a page make two pages, 3 + 1, which gives the two requests
  // checked below.
  emu_->SetPageSize(3);
  auto r = home_.Run({"locs"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // This is the same text as without paging: one header, and no break where the second page
  // begins.
  EXPECT_EQ(r.out, std::string("Listing Ostrel Service locations ") + kWho + "OK\n" +
                       ListTable({{"us-south", "region", "us"},
                                  {"us-east", "region", "us"},
                                  {"eu-de", "region", "eu"},
                                  {"jp-tok", "region", "ap"}}));
  auto requests = ServiceRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].query, "version=2020-03-31");
  // The paging token is the emulator's own, so only its shape is checked; the percent sign admits
  // URL-escaped characters. regex_match has to cover the whole query, so an additional parameter
  // would fail.
  EXPECT_TRUE(std::regex_match(requests[1].query, std::regex("start=[A-Za-z0-9%]+&version=2020-03-31")))
      << requests[1].query;

  // The small page size still holds for this run, so the JSON output also has to join two pages
  // into one array.
  auto j = home_.Run({"locations", "--output", "json"});
  EXPECT_EQ(j.exit_status, 0);
  // In JSON mode no "Listing" line comes before the document and no line break follows the closing
  // bracket.
  EXPECT_EQ(j.out,
            "[\n"
            "    {\n        \"billing_location\": \"us\",\n        \"name\": \"us-south\",\n        \"type\": \"region\"\n    },\n"
            "    {\n        \"billing_location\": \"us\",\n        \"name\": \"us-east\",\n        \"type\": \"region\"\n    },\n"
            "    {\n        \"billing_location\": \"eu\",\n        \"name\": \"eu-de\",\n        \"type\": \"region\"\n    },\n"
            "    {\n        \"billing_location\": \"ap\",\n        \"name\": \"jp-tok\",\n        \"type\": \"region\"\n    }\n"
            "]");
}

TEST_F(Locations, NoLocations) {
  // A count of 2 provides the empty answer for both runs below, the table and the JSON one.
  emu_->QueueFault({{"path", "/v1/locations"}, {"status", 200}, {"body", "text"}, {"text", R"({"locations":[]})"},
                    {"count", 2}});
  auto r = home_.Run({"locations"});
  EXPECT_EQ(r.exit_status, 0);
  // An empty listing is a success: exit status 0 and a sentence in place of a table with only its
  // header.
  EXPECT_EQ(r.out, std::string("Listing Ostrel Service locations ") + kWho + "OK\nNo Ostrel Service locations were found.\n");
  auto j = home_.Run({"locations", "--output", "json"});
  EXPECT_EQ(j.exit_status, 0);
  EXPECT_EQ(j.out, "[]");
}

TEST_F(Locations, DetailShowsThreeTables) {
  auto r = home_.Run({"location", "us-south"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The table shows name and type alone. The display names appear only in the JSON form checked
  // further down.
  const std::vector<std::pair<std::string, std::string>> locals = {
      {"dal10", "classic"}, {"dal12", "classic"}, {"us-south", "vpc"}};
  EXPECT_EQ(r.out, "Fetching information for location:us-south " + std::string(kWho) + "OK\n" +
                       DetailView("us-south", "us", &locals));
  auto requests = ServiceRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/locations/us-south");
  EXPECT_EQ(requests[0].query, "version=2020-03-31");

  // JSON mode: the record with the display names, nothing else.
  auto j = home_.Run({"loc", "eu-de", "--output", "json"});
  EXPECT_EQ(j.exit_status, 0);
  EXPECT_EQ(j.out,
            "{\n"
            "    \"billing_location\": \"eu\",\n"
            "    \"local_connection_locations\": [\n"
            "        {\n"
            "            \"display_name\": \"Frankfurt 2\",\n"
            "            \"name\": \"fra02\",\n"
            "            \"type\": \"classic\"\n"
            "        },\n"
            "        {\n"
            "            \"display_name\": \"Frankfurt\",\n"
            "            \"name\": \"eu-de\",\n"
            "            \"type\": \"vpc\"\n"
            "        }\n"
            "    ],\n"
            "    \"name\": \"eu-de\",\n"
            "    \"type\": \"region\"\n"
            "}");
}

// A missing list and a null list must print the same view, while an empty list prints one line
// more.
TEST_F(Locations, DetailWithoutOrWithAnEmptyLocalList) {
  struct Case {
    const char* name;
    std::string body;
    bool has_list;
  };
  const Case cases[] = {
      {"absent", R"({"billing_location":"us","name":"x1","type":"region"})", false},
      {"null", R"({"billing_location":"us","local_connection_locations":null,"name":"x1","type":"region"})", false},
      {"empty", R"({"billing_location":"us","local_connection_locations":[],"name":"x1","type":"region"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is queued inside the loop, directly before the run that consumes it, so each case
    // is paired with its own body.
    emu_->QueueFault({{"path", "/v1/locations/x1"}, {"status", 200}, {"body", "text"}, {"text", c.body}});
    auto r = home_.Run({"location", "x1"});
    EXPECT_EQ(r.exit_status, 0);
    const std::vector<std::pair<std::string, std::string>> none;
    // For "absent" and "null" the pointer is null and the expected text ends at the heading. For
    // "empty" it points to a vector without elements, which adds the line of six blanks.
    EXPECT_EQ(r.out, "Fetching information for location:x1 " + std::string(kWho) + "OK\n" +
                         DetailView("x1", "us", c.has_list ? &none : nullptr));
  }
}

TEST_F(Locations, UsageAndServiceErrors) {
  // No name and two names are both usage errors and share one message, even though two names do
  // not lack one.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"location"},
                                               std::vector<std::string>{"location", "a", "b"}}) {
    auto r = home_.Run(args);
    // Usage errors exit with 2, failures reported by the service with 1.
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "FAILED\nIncorrect Usage: NAME is required.\n\n");
    EXPECT_NE(r.out.find("USAGE:\n    skyloom ox location NAME"), std::string::npos) << r.out;
  }
  // The arguments are checked before anything is sent, so neither run may have reached the
  // service.
  EXPECT_TRUE(ServiceRequests().empty());

  auto unknown = home_.Run({"location", "mars-1"});
  EXPECT_EQ(unknown.exit_status, 1);
  EXPECT_EQ(unknown.err, "FAILED\nFailed to retrieve information for the given location.\n\n");
  // The error stream carries the short summary, and the service's own code, message and target go
  // to standard output. The link and the trace number are left open in the pattern; everything
  // else is fixed.
  EXPECT_TRUE(std::regex_match(unknown.out,
                               std::regex("Fetching information for location:mars-1 under account Demo Account as "
                                          "user demo@example\\.com\\.\\.\\.\n"
                                          "FAILED\nError code: not_found\nError message: Location mars-1 was not "
                                          "found\\.\nError target name: name, type: parameter\n"
                                          "For more details, refer to: [^\n]+\nTrace ID: trace-[0-9]+\n\n\n")))
      << unknown.out;

  emu_->QueueFault({{"path", "/v1/locations"}, {"status", 502}, {"body", "html"}, {"count", 0}});
  auto bad_gateway = home_.Run({"locations", "--output", "json"});
  emu_->ClearFaults();
  EXPECT_EQ(bad_gateway.exit_status, 1);
  EXPECT_EQ(bad_gateway.err, "FAILED\nFailed to list Ostrel Service locations.\n\n");
  // rfind with position 0 tests for a prefix. The output has to begin with FAILED, as JSON mode
  // prints no "Listing" line, and the description after the status code is not pinned.
  EXPECT_EQ(bad_gateway.out.rfind("FAILED\nError response from server. Status code: 502; description: ", 0), 0u)
      << bad_gateway.out;
}

// A next link back to any page already read ends the listing, not only one
// back to the page just read: here the third page leads to the second. No
// table and no JSON document of the pages read so far is written.
TEST_F(Locations, ANextLinkBackToAnEarlierPageEndsTheListing) {
  // The next link is an absolute URL on the emulator itself, so a client following it comes back
  // for the next queued page.
  const auto page = [&](const std::string& location, const std::string& next) {
    return R"({"locations":[{"billing_location":"us","name":")" + location + R"(","type":"region"}],)"
           R"("next":{"href":")" + emu_->base_url() + "/v1/locations?start=" + next +
           R"(&version=2020-03-31"}})";
  };
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "JSON" : "table");
    // Both rounds share one emulator, and the exact count of three below holds only if the log
    // starts empty each time.
    emu_->ClearRequests();
    // The first request has no token and gets loc-1 with P2, P2 gets loc-2 with P3, and P3 gets
    // loc-3 with P2 again. P2 was already used, so the listing stops there.
    const std::pair<const char*, const char*> pages[] = {{"loc-1", "P2"}, {"loc-2", "P3"}, {"loc-3", "P2"}};
    for (const auto& [location, next] : pages) {
      emu_->QueueFault(
          {{"path", "/v1/locations"}, {"status", 200}, {"body", "text"}, {"text", page(location, next)}});
    }
    std::vector<std::string> args = {"locations"};
    if (json) args.insert(args.end(), {"--output", "json"});
    const auto r = home_.Run(args);
    // Clearing comes before the checks, so pages left over from a run that stopped early cannot
    // reach the next round.
    emu_->ClearFaults();
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, "FAILED\nFailed to list Ostrel Service locations.\n\n");
    // The "Listing" line is still printed in table mode, but none of loc-1, loc-2 or loc-3 may
    // appear.
    EXPECT_EQ(r.out, std::string(json ? "" : std::string("Listing Ostrel Service locations ") + kWho) +
                         "FAILED\nThe service sent the paging token P2 again.\n\n");
    const auto requests = ServiceRequests();
    // Three requests and no fourth: the repeated token is noticed before it is sent a second time.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].query, "version=2020-03-31");
    EXPECT_EQ(requests[1].query, "start=P2&version=2020-03-31");
    EXPECT_EQ(requests[2].query, "start=P3&version=2020-03-31");
  }
}

TEST_F(Locations, FrenchHeadersSameJSON) {
  // The English JSON is taken before the locale changes, as the reference for the last check.
  const auto english = home_.Run({"location", "jp-tok", "--output", "json"}).out;
  UseLocale("fr_FR");
  auto r = home_.Run({"locations"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Affichage des emplacements du service Ostrel dans le compte Demo Account en tant "
                        "qu'utilisateur demo@example.com...\nOK\nEmplacement ",
                        0),
            0u)
      << r.out;
  // The widths follow the translated headers: "Type d'emplacement" is wider than "region", so just
  // the three separating blanks follow it.
  EXPECT_NE(r.out.find("Type d'emplacement   Emplacement de facturation   \n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Location Type"), std::string::npos) << r.out;
  // Only the table is translated; keys and values of the JSON stay identical, so scripts can read
  // it under either locale.
  EXPECT_EQ(home_.Run({"location", "jp-tok", "--output", "json"}).out, english);
}

}  // namespace
