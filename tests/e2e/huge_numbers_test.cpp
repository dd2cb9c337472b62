// Answers as real services send them: a number beyond the range of a double
// under a key the program does not read changes nothing; in a field it reads
// the command fails with a text that quotes nothing of the answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

using e2e::ServiceTest;

// Compares how the command-line program treats service answers that hold numbers such as 1e400,
// far above the largest double of about 1.8e308. The answers are put together as plain text, so
// such a number reaches the program exactly as written. GatewayText builds a record, PageText
// wraps it in a list page, Answer queues the text for one request, and home_.Run then makes that
// request, so an Answer has to come before its Run.
class HugeNumbers : public ServiceTest {
 protected:
  static constexpr char kId[] = "a0000000-0000-4000-8000-0000000000aa";

  // The next matching request answered with body, byte for byte.
  void Answer(const std::string& path, int status, const std::string& body) {
    emu_->QueueFault({{"method", "GET"}, {"path", path}, {"status", status}, {"text", body}});
  }

  // A gateway record; extra is spliced in after its first member, name is
  // the JSON value of its name.
  static std::string GatewayText(const std::string& extra, const std::string& name = "\"edge\"") {
    // extra goes in front of the "crn" member as it stands, so it must be empty or end with a
    // comma; name is not quoted here, so a caller can pass a bare number such as 1e400.
    return std::string("{\"created_at\":\"2020-03-31T10:00:00.000Z\",") + extra +
           "\"crn\":\"crn:v1:quorvel:public:ostrel-gateway:global:a/acct-demo::gateway:" + kId +
           "\",\"global\":false,\"id\":\"" + kId + "\",\"location\":\"us-south\",\"name\":" + name + "," +
           "\"status\":\"available\"}";
  }

  std::string PageText(const std::string& extra, const std::string& record_extra,
                       const std::string& limit = "50") {
    // The page has no next link, so one queued answer is enough for a whole listing. limit is
    // pasted in without quotes and arrives as a JSON number.
    return "{\"first\":{\"href\":\"" + emu_->base_url() +
           "/v1/ostrel_gateways?limit=50&version=2020-03-31\"}," + extra + "\"limit\":" + limit +
           ",\"total_count\":1,\"ostrel_gateways\":[" + GatewayText(record_extra) + "]}";
  }
};

TEST_F(HugeNumbers, UnderKeysThatAreNotReadTheyChangeNothing) {
  const std::string gw_path = std::string("/v1/ostrel_gateways/") + kId;
  // Covers a plain member, a negative number with an upper-case exponent, and numbers nested in an
  // object and in an array. The closing comma is what GatewayText and PageText need of extra.
  const std::string huge = "\"usage\":1e400,\"quota\":{\"bytes\":-2E+999,\"list\":[1,9e9999]},";
  const std::string error_plain =
      R"({"errors":[{"code":"not_found","message":"Gateway not found"}],"trace":"t-1"})";
  // Same code, message and trace as error_plain, with a huge number added inside the error entry
  // and another beside the list.
  const std::string error_huge =
      R"({"errors":[{"code":"not_found","retry":1e400,"message":"Gateway not found"}],"weight":-1e400,"trace":"t-1"})";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string path;
    int status;
    std::string plain;
    std::string with_huge;
    int exit_status;
  };
  const Case cases[] = {
      {"show", {"gateway", kId}, gw_path, 200, GatewayText(""), GatewayText(huge), 0},
      {"show as JSON",
       {"gateway", kId, "--output", "json"},
       gw_path,
       200,
       GatewayText(""),
       GatewayText(huge),
       0},
      {"list", {"gateways"}, "/v1/ostrel_gateways", 200, PageText("", ""), PageText(huge, huge), 0},
      {"list as JSON",
       {"gateways", "--output", "json"},
       "/v1/ostrel_gateways",
       200,
       PageText("", ""),
       PageText(huge, huge),
       0},
      {"error body", {"gateway", kId}, gw_path, 404, error_plain, error_huge, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The run on the plain answer sets the expected output, so no full text has to be kept here.
    Answer(c.path, c.status, c.plain);
    const auto plain = home_.Run(c.args);
    Answer(c.path, c.status, c.with_huge);
    const auto r = home_.Run(c.args);
    EXPECT_EQ(plain.exit_status, c.exit_status) << plain.out << plain.err;
    EXPECT_EQ(r.exit_status, c.exit_status) << r.out << r.err;
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, plain.err);
    // Equal outputs could both lack the content; this ties them to the record's default name or to
    // the service's error message.
    EXPECT_NE(r.out.find(c.exit_status == 0 ? "edge" : "Error message: Gateway not found"), std::string::npos)
        << r.out;
  }
}

TEST_F(HugeNumbers, InAFieldThatIsReadTheCommandFailsWithoutQuotingTheAnswer) {
  const std::string gw_path = std::string("/v1/ostrel_gateways/") + kId;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string path;
    std::string body;
    std::string message;
  };
  // A number too large for the integer limit is reported as out of range, while for the string
  // name any number is the wrong type, so that message names no range.
  const Case cases[] = {
      {"page size",
       {"gateways"},
       "/v1/ostrel_gateways",
       PageText("", "", "1e400"),
       "json: cannot decode number out of range into field GetOstrelGatewaysOKBody.limit of type int64"},
      {"page size as JSON",
       {"gateways", "--output", "json"},
       "/v1/ostrel_gateways",
       PageText("", "", "-7e777"),
       "json: cannot decode number out of range into field GetOstrelGatewaysOKBody.limit of type int64"},
      {"a name",
       {"gateway", kId},
       gw_path,
       GatewayText("", "1e400"),
       "json: cannot decode number into field Gateway.name of type string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.path, 200, c.body);
    const auto r = home_.Run(c.args);
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("FAILED\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // The exponent tails match 1e400 and -7e777 however much of the number is quoted; "overflow"
    // would betray a parser's own error wording.
    for (const char* quoted : {"e400", "e777", "overflow"}) {
      EXPECT_EQ(r.out.find(quoted), std::string::npos) << r.out;
      EXPECT_EQ(r.err.find(quoted), std::string::npos) << r.err;
    }
    // In the page size cases the record named edge is well formed, so its absence shows that a bad
    // limit stops the whole listing.
    EXPECT_EQ(r.out.find("edge"), std::string::npos) << "no record shown: " << r.out;
  }
}

}  // namespace
