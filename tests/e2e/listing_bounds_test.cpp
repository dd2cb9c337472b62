// A service that never ends a listing: every page carries a next link with a
// start token not seen before. The listing commands stop after 10,000 pages
// or 500,000 records with FAILED and the reason, instead of asking for pages
// while the records pile up; a listing up to the bounds still completes.
//
// The service here is a small loopback server of the test's own, cheap
// enough that ten thousand pages take about a second.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service_fixture.h"
#include "support/ox.h"

namespace listing_bounds_test {

using e2e::kWho;

// Answers every list request with a page of `nulls` absent items and a next
// link to a fresh start token, until page `last` (0: never), which has none.
class EndlessPager {
 public:
  EndlessPager() {
    server_.set_keep_alive_max_count(1000000);
    server_.set_tcp_nodelay(true);  // headers and body go out in two writes
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~EndlessPager() {
    server_.stop();
    thread_.join();
  }
  EndlessPager(const EndlessPager&) = delete;
  EndlessPager& operator=(const EndlessPager&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Serve(size_t nulls, size_t last) {
    nulls_ = nulls;
    last_ = last;
    pages_ = 0;
  }
  size_t pages() const { return pages_; }

 private:
  void Answer(const httplib::Request& req, httplib::Response& res) {
    const size_t n = ++pages_;
    std::string key = "ostrel_gateways";
    if (req.path.rfind("/v1/locations", 0) == 0) key = "locations";
    if (req.path.size() > 12 && req.path.compare(req.path.size() - 12, 12, "/connections") == 0) key = "connections";
    std::string body = "{\"" + key + "\":[";
    for (size_t i = 0; i < nulls_; ++i) body += i == 0 ? "null" : ",null";
    body += "]";
    if (last_ == 0 || n < last_) {
      body += ",\"next\":{\"href\":\"" + base_url() + req.path + "?limit=0&start=t" + std::to_string(n) + "\"}";
    }
    body += "}";
    res.set_content(body, "application/json");
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<size_t> nulls_{0};
  std::atomic<size_t> last_{0};
  std::atomic<size_t> pages_{0};
};

struct Listing {
  std::vector<std::string> args;
  std::string announcement;  // the first line of standard output
  std::string failed;        // the command's own line on standard error
};

const std::vector<Listing>& Listings() {
  static const std::vector<Listing> listings = {
      {{"gateways"}, std::string("Listing gateways ") + kWho, "Failed to list gateways."},
      {{"connections", "gw-1"},
       std::string("Listing connections for gateway gw-1 ") + kWho,
       "Failed to list connections."},
      {{"locations"}, std::string("Listing Ostrel Service locations ") + kWho, "Failed to list Ostrel Service locations."},
  };
  return listings;
}

class ListingBounds : public e2e::ServiceTest {
 protected:
  testsupport::ProcessResult List(const std::vector<std::string>& args) {
    return home_.Run(args, "", {{"SKYLOOM_OX_API_ENDPOINT", pager_.base_url()}});
  }
  EndlessPager pager_;
};

TEST_F(ListingBounds, EndlessEmptyPagesStopAfterTenThousand) {
  for (const auto& l : Listings()) {
    SCOPED_TRACE(l.args[0]);
    pager_.Serve(0, 0);
    const auto start = std::chrono::steady_clock::now();
    const auto r = List(l.args);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_EQ(r.err, "FAILED\n" + l.failed + "\n\n");
    EXPECT_EQ(r.out, l.announcement +
                         "FAILED\nThe service sent more than a listing may hold (10000 pages or 500000 records); the "
                         "listing was stopped after 10000 pages and 0 records.\n\n");
    EXPECT_EQ(pager_.pages(), 10000u) << "no page asked for beyond the bound";
    std::cout << "[ measured ] " << l.args[0] << ": 10000 pages in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms\n";
  }
}

// Pages of absent items still fill memory: they count as records. JSON mode
// and a translated catalogue change nothing but the message's language.
TEST_F(ListingBounds, EndlessFullPagesStopAfterHalfAMillionRecords) {
  UseLocale("de_DE");
  for (const auto& l : Listings()) {
    SCOPED_TRACE(l.args[0]);
    pager_.Serve(1001, 0);
    auto args = l.args;
    args.insert(args.end(), {"--output", "json"});
    const auto r = List(args);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_EQ(r.out,
              "FEHLGESCHLAGEN\nDer Dienst hat mehr gesendet, als eine Auflistung aufnehmen kann (10000 Seiten oder 500000 "
              "Datensätze); die Auflistung wurde nach 500 Seiten und 500500 Datensätzen abgebrochen.\n\n");
    EXPECT_EQ(r.err.rfind("FEHLGESCHLAGEN\n", 0), 0u) << r.err;
    EXPECT_EQ(pager_.pages(), 500u);
  }
}

// Exactly at the bounds the listing is complete: 10,000 pages whose last has
// no next link; 500,000 records.
TEST_F(ListingBounds, ListingsUpToTheBoundsComplete) {
  struct Case {
    size_t nulls, last;
  };
  for (const Case c : {Case{0, 10000}, Case{1000, 500}}) {
    SCOPED_TRACE(std::to_string(c.nulls) + " absent items on each of " + std::to_string(c.last) + " pages");
    pager_.Serve(c.nulls, c.last);
    const auto r = List({"gateways", "--output", "json"});
    EXPECT_EQ(r.exit_status, 0) << r.out.substr(0, 300) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(e2e::CountOf(r.out, "null"), c.nulls * c.last);
    EXPECT_EQ(pager_.pages(), c.last);
  }
}

}  // namespace listing_bounds_test
