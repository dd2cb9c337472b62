/*
 * Checks the helpers the commands share: failure reports, JSON output, paging, dates, flag readers
 * and CRN parsing. Helpers that print get a UI built on in-memory streams, and a captured trace
 * shows what was logged in place of being shown. The others are plain functions driven by tables
 * of input and expected result. The date tests change TZ for the whole process, call tzset after
 * each change and end with UTC in force.
 */
#include "plugin/utils/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/cli/exit_error.h"
#include "plugin/errors/errors.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/ui.h"
#include "sdk/trace/printer.h"
#include "unit/support/trace_capture.h"

namespace {

using namespace plugin;

using test_support::TraceCapture;

// Holds what a printing helper needs: in-memory streams, a UI over them with colour off, and a
// capture in place of the process-wide trace logger.
struct UtilsTest : ::testing::Test {
  void SetUp() override {
    trace = std::make_shared<TraceCapture>();
    sdk::trace::SetLogger(trace);
    sdk::terminal::SetNoColor(true);
    ui = sdk::terminal::NewUI(in, out, err);
  }
  // Takes the capture out of the process-wide logger, so that tests without this fixture do not
  // trace into it.
  void TearDown() override { sdk::trace::SetLogger(sdk::trace::NewLogger("")); }
  std::shared_ptr<TraceCapture> trace;
  sdk::terminal::StringReader in{""};
  sdk::terminal::StringWriter out, err;
  std::unique_ptr<sdk::terminal::UI> ui;
};

// The message goes to the user at once, and the returned ExitError carries status 1 with an empty
// message, so there is no text left to print twice.
TEST_F(UtilsTest, FailWithErrorWritesToStandardOutputOnly) {
  struct Case {
    std::string message, want;
  };
  // The per cent sign has to come out unchanged, which shows that the message is not used as a
  // format string.
  const Case cases[] = {
      {"boom", "FAILED\nboom\n\n"},
      {"\nTrace ID: x\n", "FAILED\n\nTrace ID: x\n\n\n"},  // two empty lines after a message ending in a line feed
      {"100% done", "FAILED\n100% done\n\n"},
  };
  for (const auto& c : cases) {
    out.Take();
    auto e = utils::FailWithError(c.message, *ui);
    ASSERT_TRUE(base::Is<base::cli::ExitError>(e));
    EXPECT_EQ(base::As<base::cli::ExitError>(e)->Code(), 1);
    EXPECT_EQ(e->Message(), "");
    EXPECT_EQ(out.str(), c.want);
  }
  EXPECT_EQ(err.str(), "");
  // The trace is not cleared inside the loop, so the line of the first case can still be found
  // here.
  EXPECT_NE(trace->text.find("Failing with error:  boom"), std::string::npos) << trace->text;
}

// A time-out is recognised in two ways: by the type base::TimeoutError, whatever its message, or
// by a message that is exactly "context deadline exceeded". One more word in the message makes it
// an ordinary error, shown as it stands.
TEST_F(UtilsTest, FailGotErrorRecognisesTimeOuts) {
  struct Timeout : base::TimeoutError {
    std::string Message() const override { return "operation timed out after 1000 ms"; }
  };
  utils::FailGotError(std::make_shared<Timeout>(), *ui);
  // Take hands over the text and empties the stream, so each check sees the output of its own
  // call.
  EXPECT_EQ(out.Take(), "FAILED\nTimed out trying to connect to Quorvel Cloud Ostrel services.\n\n");
  utils::FailGotError(base::MakeError("context deadline exceeded"), *ui);
  EXPECT_EQ(out.Take(), "FAILED\nTimed out trying to connect to Quorvel Cloud Ostrel services.\n\n");
  utils::FailGotError(base::MakeError("context deadline exceeded (x)"), *ui);
  EXPECT_EQ(out.Take(), "FAILED\ncontext deadline exceeded (x)\n\n");
}

// A success returns null, adds no line feed after the document and leaves no trace.
TEST_F(UtilsTest, WriteJSONAddsNothing) {
  EXPECT_EQ(utils::WriteJSON("[]", *ui), nullptr);
  EXPECT_EQ(out.str(), "[]");
  EXPECT_EQ(trace->text, "");
}

// DEL and the C1 controls (U+0080 to U+009F) are valid JSON text, but a
// terminal could act on them; the document is written with them escaped and
// reads back the same. Every other character, the C2 lead byte of U+00A0 to
// U+00BF and continuation bytes 80 to 9F of longer characters included,
// stays as it was.
TEST_F(UtilsTest, WriteJSONEscapesWhatATerminalCouldActOn) {
  struct Case {
    std::string in;
    std::string want;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\x7f" and "b" written together would read as the single escape \x7fb.
  const Case cases[] = {
      {"[\"a\x7f" "b\"]", "[\"a\\u007fb\"]"},
      {"[\"\xc2\x80|\xc2\x9b" "2J|\xc2\x9f\"]", "[\"\\u0080|\\u009b2J|\\u009f\"]"},
      {"[\"\xc2\xa0\xc2\xbf\xc3\xa9\xe2\x80\xa6\xe4\xb8\xad\xf0\x9f\x98\x80\"]",
       "[\"\xc2\xa0\xc2\xbf\xc3\xa9\xe2\x80\xa6\xe4\xb8\xad\xf0\x9f\x98\x80\"]"},
      {"{\n    \"name\": \"\xc2\x9b\",\n    \"x\": \"\x7f\x7f\"\n}",
       "{\n    \"name\": \"\\u009b\",\n    \"x\": \"\\u007f\\u007f\"\n}"},
      {"[]", "[]"},
  };
  for (const auto& c : cases) {
    out.Take();
    EXPECT_EQ(utils::WriteJSON(c.in, *ui), nullptr);
    EXPECT_EQ(out.str(), c.want) << c.in;
    // Parsing both texts shows that escaping changes the spelling of the document but not its
    // value.
    EXPECT_EQ(nlohmann::json::parse(out.str()), nlohmann::json::parse(c.in)) << c.in;
  }
}

// A standard output that refuses every write (a full disk, a closed pipe).
class RefusingWriter : public sdk::terminal::Writer {
 public:
  base::ErrorPtr Write(std::string_view) override { return base::MakeError("write /dev/stdout: no space left on device"); }
};

// When the document cannot be written, the command must not end as a success: the result is status
// 1 with an empty message, and the cause goes to the trace alone.
TEST_F(UtilsTest, WriteJSONThatCannotBeWrittenFailsTheCommand) {
  RefusingWriter refusing;
  auto refusing_ui = sdk::terminal::NewUI(in, refusing, err);
  auto e = utils::WriteJSON("{\n    \"id\": \"x\"\n}", *refusing_ui);
  ASSERT_TRUE(base::Is<base::cli::ExitError>(e));
  EXPECT_EQ(base::As<base::cli::ExitError>(e)->Code(), 1);
  EXPECT_EQ(e->Message(), "");
  EXPECT_EQ(trace->text, "Unable to write JSON response:\n write /dev/stdout: no space left on device\n");
  EXPECT_EQ(err.str(), "");
}

// Text in a form the function does not convert, here an offset other than Z, comes back unchanged
// with one trace line. The epoch, shown as "-", and an ordinary time leave no trace.
TEST_F(UtilsTest, HumanizeDateTracesOnlyWhatItCannotParse) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(utils::HumanizeDate("2020-04-01T10:20:30.000+01:00"), "2020-04-01T10:20:30.000+01:00");
  EXPECT_EQ(trace->text.rfind("returning as usual ", 0), 0u) << trace->text;
  EXPECT_EQ(std::count(trace->text.begin(), trace->text.end(), '\n'), 1) << "one trace line";
  // Emptied here so that the last check covers just the two calls that follow.
  trace->text.clear();
  EXPECT_EQ(utils::HumanizeDate("1970-01-01T00:00:00.000Z"), "-");
  EXPECT_EQ(utils::HumanizeDate("2020-04-01T10:20:30Z"), "2020-04-01T10:20:30+00:00");
  EXPECT_EQ(trace->text, "");
}

// The value is the decoded "start" parameter of the link's query: abc%3D gives "abc=" and a+b
// gives "a b". Both & and ; separate parameters, and the first of two wins. No link, a link
// without the parameter and one with a control character all give an empty string, so a caller
// cannot tell these apart.
TEST(GetNext, StartTokenOfTheNextLink) {
  struct Case {
    std::optional<std::string> href;
    std::string want;
  };
  const Case cases[] = {
      {"https://h/v1/ostrel_gateways?limit=50&start=abc%3D", "abc="},
      {"https://h/v1/ostrel_gateways?limit=50;start=a+b", "a b"},
      {"https://h/v1/ostrel_gateways?start=first&start=second", "first"},
      {"https://h/v1/ostrel_gateways?limit=50", ""},
      {std::nullopt, ""},
      {"https://h/\x01", ""},
      {"/relative?start=r", "r"},
  };
  for (const auto& c : cases) EXPECT_EQ(utils::GetNext(c.href), c.want) << c.href.value_or("<none>");
}

// A listing of exactly the bounds completes; one page or one record more
// fails, on the page that goes over.
TEST(ListingLimit, StopsOnlyBeyondThePageAndRecordBounds) {
  constexpr size_t kPages = utils::kMaxListingPages;
  constexpr size_t kRecords = utils::kMaxListingRecords;
  struct Page {
    size_t records;
    // True when the page names a further one, which is what counts against the page bound.
    bool more;
    // How often the same page is counted in a row, so that thousands of pages fit in one entry.
    size_t times;
  };
  struct Case {
    const char* name;
    std::vector<Page> pages;
    size_t fails_at;  // 1-based page whose count fails; 0: none
    const char* read; // "after ... pages and ... records" of the failure
  };
  // Page bound 10000: 9999 pages with more to come and a last one pass, but a 10000th that asks
  // for another fails. Record bound 500000: 499999 + 1 passes, while 499999 + 2 = 500001 fails on
  // page 2, even though that page is the last.
  const Case cases[] = {
      {"last page at the page bound", {{0, true, kPages - 1}, {0, false, 1}}, 0, ""},
      {"another page asked for at the bound", {{0, true, kPages}}, kPages, "after 10000 pages and 0 records."},
      {"records up to the bound", {{kRecords - 1, true, 1}, {1, true, 1}, {0, false, 1}}, 0, ""},
      {"one record over the bound", {{kRecords - 1, true, 1}, {2, false, 1}}, 2, "after 2 pages and 500001 records."},
      {"one page far over the bound", {{kRecords * 2, false, 1}}, 1, "after 1 pages and 1000000 records."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    utils::ListingLimit limit;
    size_t n = 0, failed_at = 0;
    base::ErrorPtr failure;
    for (const auto& p : c.pages) {
      // The test on failure ends the counting at the first refusal, also for the later entries, so
      // failed_at keeps the number of the page that went over.
      for (size_t i = 0; i < p.times && !failure; ++i) {
        ++n;
        failure = limit.Count(p.records, p.more);
        if (failure) failed_at = n;
      }
    }
    EXPECT_EQ(failed_at, c.fails_at);
    if (c.fails_at != 0) {
      ASSERT_TRUE(failure);
      const std::string text = base::MessageOf(failure);
      // The message has to name both bounds, whichever was passed, next to what was read so far.
      EXPECT_NE(text.find("(10000 pages or 500000 records)"), std::string::npos) << text;
      EXPECT_NE(text.find(c.read), std::string::npos) << text;
    }
  }
}

// A time ending in Z is converted to the zone in TZ and written with its offset. The fraction is
// cut to milliseconds and loses its trailing zeros: .500 becomes .5, .123456789 becomes .123 and
// .000 disappears. Text that is not such a time, or names an impossible date, comes back as it
// was.
TEST(HumanizeDate, LocalTimeWithOffset) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00.000Z", "-"},
      {"2020-04-01T10:20:30.500Z", "2020-04-01T10:20:30.5+00:00"},
      {"2020-04-01T10:20:30.000Z", "2020-04-01T10:20:30+00:00"},
      {"2020-04-01T10:20:30Z", "2020-04-01T10:20:30+00:00"},
      {"2020-04-01T10:20:30.123456789Z", "2020-04-01T10:20:30.123+00:00"},
      {"2020-04-01T10:20:30.000+01:00", "2020-04-01T10:20:30.000+01:00"},  // not Z: unchanged
      {"2020-02-30T10:20:30.000Z", "2020-02-30T10:20:30.000Z"},            // impossible date: unchanged
      {"garbage", "garbage"},
  };
  for (const auto& c : cases) EXPECT_EQ(utils::HumanizeDate(c.in), c.want) << c.in;
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  // Tokyo is nine hours ahead: 10:20:30 becomes 19:20:30, and .250 is shortened to .25.
  EXPECT_EQ(utils::HumanizeDate("2020-04-01T10:20:30.250Z"), "2020-04-01T19:20:30.25+09:00");
  // West of Greenwich the offset is negative and the day may change; the
  // zone's summer time is the one in force at that instant.
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  // Four hours back from 02:20:30 is 22:20:30 on the day before. The fraction .0005 is less than a
  // millisecond, so none is written.
  EXPECT_EQ(utils::HumanizeDate("2020-04-01T02:20:30.0005Z"), "2020-03-31T22:20:30-04:00");
  // In January the same zone is on standard time, five hours behind.
  EXPECT_EQ(utils::HumanizeDate("2020-01-15T12:00:00.100Z"), "2020-01-15T07:00:00.1-05:00");
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

// The display form of a record's date-time is the display form of its
// written text, also at the edges: unset, the epoch (and less than a
// millisecond after it), offsets other than Z, and local years that leave
// the four-digit range.
TEST(HumanizeDate, OfADateTimeIsThatOfItsWrittenForm) {
  const char* const texts[] = {
      "",
      "2020-03-31T10:00:00.000Z",
      "2020-03-31T10:00:00.5Z",
      "2020-03-31T10:00:00.120Z",
      "2020-03-31T10:00:00.123456789Z",
      "1970-01-01T00:00:00Z",
      "1970-01-01T00:00:00.0004Z",
      "1970-01-01T00:00:00.001Z",
      "1969-12-31T23:59:59.999Z",
      "2020-03-31T10:00:00.000+05:30",
      "2020-03-31T10:00:00-00:00",
      "0000-01-01T00:00:00Z",
      "0000-01-01T00:00:00+01:00",
      "9999-12-31T23:59:59.999Z",
      "2020-02-29T23:30:00Z",
  };
  // The zones bring out the edges: Kolkata has a half-hour offset, Kiritimati at +14:00 moves the
  // end of 9999 into the year 10000, and New York moves the start of year 0000 into the year
  // before.
  for (const char* tz : {"UTC", "Asia/Tokyo", "America/New_York", "Asia/Kolkata", "Pacific/Kiritimati"}) {
    ::setenv("TZ", tz, 1);
    ::tzset();
    {
      // A default-constructed value is tested apart from the table, where the empty text goes
      // through Parse.
      const models::DateTime unset;
      EXPECT_EQ(utils::HumanizeDate(unset), utils::HumanizeDate(unset.String())) << tz;
      // The HumanDate is a temporary that lives to the end of the statement, so its view is
      // compared here and not kept.
      EXPECT_EQ(utils::HumanDate(unset).view(), utils::HumanizeDate(unset.String())) << tz;
    }
    for (const char* text : texts) {
      auto t = models::DateTime::Parse(text);
      ASSERT_TRUE(t.ok()) << text;
      // The reference is the text the value writes for itself, not the input, so the test holds
      // even where parsing and writing change the spelling.
      EXPECT_EQ(utils::HumanizeDate(t.value()), utils::HumanizeDate(t->String())) << tz << " " << text;
      EXPECT_EQ(utils::HumanDate(t.value()).view(), utils::HumanizeDate(t->String())) << tz << " " << text;
    }
  }
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

// A parsed command line for the flag readers.
struct Parsed {
  explicit Parsed(std::vector<std::string> args) : set(Flags()) {
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // parse is recorded and construction goes on.
    EXPECT_EQ(set.Parse(args), nullptr);
    command.Name = "x";
    ctx = std::make_unique<base::cli::Context>(app, command, set);
  }
  // A flag that a test passes has to be declared here, or Parse refuses the command line.
  static std::vector<base::cli::Flag> Flags() {
    return {base::cli::StringFlag("routing", ""), base::cli::StringFlag("name", ""),
            base::cli::StringFlag("location", ""), base::cli::StringFlag("network-type", ""),
            base::cli::StringFlag("output", "")};
  }
  base::cli::FlagSet set;
  base::cli::App app;
  base::cli::Command command;
  // Declared last and made after the parse: the context is built from the three members above,
  // which are destroyed after it.
  std::unique_ptr<base::cli::Context> ctx;
};

// Routing has three good outcomes: true for global, false for local, both in any letter case, and
// no value when the flag is not given. Other words are usage errors.
TEST(FlagReaders, RoutingNameAndRequiredFlags) {
  struct Case {
    std::string value;
    std::optional<bool> want;
    bool fails;
  };
  for (const auto& c : {Case{"GLOBAL", true, false}, Case{"Local", false, false}, Case{"regional", {}, true}}) {
    Parsed p({"--routing", c.value});
    auto r = utils::GetRouting(*p.ctx);
    ASSERT_EQ(r.ok(), !c.fails) << c.value;
    if (c.fails) {
      EXPECT_TRUE(base::Is<errors::InvalidUsageError>(r.error()));
      EXPECT_EQ(r.error()->Message(),
                "Incorrect Usage: Invalid value for option '--routing', only 'global | local' are permitted");
    } else {
      EXPECT_EQ(r.value(), c.want);
    }
  }
  // Without arguments the two readers differ: a missing routing is a success without a value, a
  // missing name is an error.
  Parsed none({});
  EXPECT_FALSE(utils::GetRouting(*none.ctx).value().has_value());
  auto name = utils::GetName(*none.ctx);
  ASSERT_FALSE(name.ok());
  EXPECT_EQ(name.error()->Message(), "Incorrect Usage: Flag '--name' is required.");
  Parsed empty({"--name", "", "--output", "x"});
  EXPECT_EQ(utils::GetName(*empty.ctx).value(), "");  // given, even empty
  // The value given is "x", so JSON mode does not depend on the word "json" here; without the flag
  // it is off.
  EXPECT_TRUE(utils::IsJSONMode(*empty.ctx));
  EXPECT_FALSE(utils::IsJSONMode(*none.ctx));
}

// An empty detail ends the sentence with a full stop in place of the colon. The missing flags are
// passed as bare names; the message adds the dashes and quotes and keeps its plural even for one.
TEST(Errors, UsageTexts) {
  EXPECT_EQ(errors::InvalidUsageError("").Message(), "Incorrect Usage.");
  EXPECT_EQ(errors::InvalidUsageError("x").Message(), "Incorrect Usage: x");
  EXPECT_EQ(errors::NewMissingMultipleFlagsError({"location"})->Message(),
            "Incorrect Usage: Options '--location' are missing.");
  EXPECT_EQ(errors::NewMissingMultipleFlagsError({"location", "name"})->Message(),
            "Incorrect Usage: Options '--location', '--name' are missing.");
}

// The account is the text between the first "a/" and the next colon, so "crn:a/one:x:a/two:y"
// gives "one". An empty account, a missing marker and a missing colon all fail.
TEST(GetAccountIDFromCrn, AccountBetweenMarkerAndColon) {
  struct Case {
    std::string crn;
    std::string want;  // empty: fails
  };
  const Case cases[] = {
      {"crn:v1:quorvel:public:is:us-south:a/acct1::vpc:r006", "acct1"},
      {"crn:v1:x:a/acct1:rest", "acct1"},
      {"crn:v1:x:a/:y", ""},
      {"no marker here", ""},
      {"crn:v1:x:a/acct-without-colon", ""},
      {"crn:a/one:x:a/two:y", "one"},
  };
  for (const auto& c : cases) {
    auto r = utils::GetAccountIDFromCrn(c.crn);
    if (c.want.empty()) {
      ASSERT_FALSE(r.ok()) << c.crn;
      // The different failures share one message, which speaks of network_id, not of the CRN that
      // was read.
      EXPECT_EQ(r.error()->Message(), "Incorrect Usage: network_id is required.");
    } else {
      ASSERT_TRUE(r.ok()) << c.crn;
      EXPECT_EQ(r.value(), c.want);
    }
  }
}

}  // namespace
