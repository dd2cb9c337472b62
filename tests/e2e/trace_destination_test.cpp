// The trace of a real run, by its setting: off, the error stream, or a file
// appended to (created owner-only); a file that cannot be opened sends the
// reason and then the trace to the error stream. Whatever the destination,
// the command's own output and exit status stay the same, and each HTTP
// exchange is one request entry and one response entry in HTTP/1.1 form
// with the credentials masked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "client_core_support.h"
#include "support/emulator.h"
#include "support/ox.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using e2e::Emulator;
using e2e::OxHome;

// The trace of one `gateways` run (one page, one request).
const std::regex kRequestEntry(
    "\nREQUEST: \\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\]\n"
    "GET /v1/ostrel_gateways\\?(?:[^ \r\n]*&)?version=2020-03-31 HTTP/1\\.1\r\n"
    "Host: 127\\.0\\.0\\.1:\\d+\r\n"
    "(?:[A-Za-z-]+: [^\r\n]*\r\n)*"
    "Authorization: \\[PRIVATE DATA HIDDEN\\]\n");
const std::regex kResponseEntry(
    "\nRESPONSE: \\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\] Elapsed: \\d+ms\n"
    "HTTP/1\\.1 200 OK\r\n");

void ExpectOneExchange(const std::string& trace) {
  EXPECT_TRUE(std::regex_search(trace, kRequestEntry)) << trace;
  EXPECT_TRUE(std::regex_search(trace, kResponseEntry)) << trace;
  EXPECT_EQ(e2e::CountOf(trace, "REQUEST:"), 1u) << trace;
  EXPECT_EQ(e2e::CountOf(trace, "RESPONSE:"), 1u) << trace;
  EXPECT_EQ(trace.find("Bearer "), std::string::npos) << "token in the clear:\n" << trace;
}

class TraceDestination : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emu_ = new Emulator({"--deterministic"}); }
  static void TearDownTestSuite() {
    delete emu_;
    emu_ = nullptr;
  }

  void SetUp() override {
    emu_->Reset();
    home_.LoginAt(*emu_, "demo-key");
    plain_ = home_.Run({"gateways"});
    ASSERT_EQ(plain_.exit_status, 0) << plain_.err;
    ASSERT_EQ(plain_.err, "");
  }

  // `gateways` with the trace setting; its standard output and status are
  // those of the run without trace.
  testsupport::ProcessResult Gateways(const std::string& trace) {
    auto r = home_.Run({"gateways"}, "", {{"SKYLOOM_TRACE", trace}});
    EXPECT_EQ(r.exit_status, plain_.exit_status) << trace << "\n" << r.err;
    EXPECT_EQ(r.out, plain_.out) << trace;
    return r;
  }

  static Emulator* emu_;
  OxHome home_;
  testsupport::ProcessResult plain_;
};

Emulator* TraceDestination::emu_ = nullptr;

TEST_F(TraceDestination, OnOrOffByTheWordsTrueAndFalseInAnyCase) {
  for (const char* on : {"true", "TRUE", "True"}) {
    SCOPED_TRACE(on);
    ExpectOneExchange(Gateways(on).err);
  }
  for (const char* off : {"false", "FALSE", ""}) {
    SCOPED_TRACE(off);
    EXPECT_EQ(Gateways(off).err, "");
  }
  for (const char* word : {"true", "TRUE", "false", "FALSE"}) EXPECT_FALSE(fs::exists(home_.dir() / word)) << word;
}

TEST_F(TraceDestination, AFileIsCreatedOwnerOnlyUnderItsOwnNameAndAppendedTo) {
  const fs::path file = home_.dir() / "Trace.LOG";  // letter case kept
  EXPECT_EQ(Gateways(file.string()).err, "");
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(home_.dir() / "trace.log"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string first = e2e::ReadText(file.string());
  ExpectOneExchange(first);

  // A second run appends: the first run's entries stay as they were.
  EXPECT_EQ(Gateways(file.string()).err, "");
  const std::string both = e2e::ReadText(file.string());
  EXPECT_EQ(both.rfind(first, 0), 0u);
  ExpectOneExchange(both.substr(first.size()));
}

TEST_F(TraceDestination, AFileThatCannotBeOpenedSendsTheTraceToTheErrorStream) {
  const fs::path file = home_.dir() / "no-such-directory" / "trace.log";
  const std::string err = Gateways(file.string()).err;
  const std::string reason = "An error occurred when creating log file '" + file.string() + "':\nopen " +
                             file.string() + ": No such file or directory\n\n";
  EXPECT_EQ(err.rfind(reason, 0), 0u) << err;
  ExpectOneExchange(err.substr(std::min(err.size(), reason.size())));
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

// A link at the trace file's path is not followed, wherever it points: the
// file it names is left alone and the trace goes to the error stream.
TEST_F(TraceDestination, ALinkAtTheFilePathIsNotFollowed) {
  const fs::path target = home_.dir() / "someone-elses.log";
  { std::ofstream(target, std::ios::binary) << "not for the trace\n"; }
  const fs::path file = home_.dir() / "trace.log";
  fs::create_symlink(target, file);
  const std::string err = Gateways(file.string()).err;
  const std::string reason = "An error occurred when creating log file '" + file.string() + "':\nopen " +
                             file.string() + ": Too many levels of symbolic links\n\n";
  EXPECT_EQ(err.rfind(reason, 0), 0u) << err;
  ExpectOneExchange(err.substr(std::min(err.size(), reason.size())));
  EXPECT_EQ(e2e::ReadText(target.string()), "not for the trace\n");
  EXPECT_TRUE(fs::is_symlink(file));
}

}  // namespace
