// Loading libcurl on demand: ox-cli does not link it, a missing or wrong
// library gives a readable error, the system's library loads once.
#include "base/http/curl_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"

namespace base::http {
namespace {

TEST(CurlLibrary, MissingLibraryIsAReadableError) {
  auto lib = CurlLibrary::Open("libox-test-absent.so.4");
  ASSERT_FALSE(lib.ok());
  const std::string text = MessageOf(lib.error());
  EXPECT_EQ(text.rfind("libcurl could not be loaded: ", 0), 0u) << text;
  EXPECT_NE(text.find("libox-test-absent.so.4"), std::string::npos) << text;
}

TEST(CurlLibrary, LibraryWithoutCurlFunctionsIsRefused) {
  auto lib = CurlLibrary::Open("libz.so.1");
  ASSERT_FALSE(lib.ok());
  const std::string text = MessageOf(lib.error());
  EXPECT_EQ(text.rfind("libcurl could not be loaded: ", 0), 0u) << text;
  EXPECT_NE(text.find("curl_global_init"), std::string::npos) << text;
}

TEST(CurlLibrary, SystemLibraryLoadsOnce) {
  auto first = LoadCurl();
  ASSERT_TRUE(first.ok()) << MessageOf(first.error());
  auto second = LoadCurl();
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_NE((*first)->easy_init, nullptr);
}

TEST(CurlLibrary, OxCliNeitherLinksNorLoadsLibcurlAtStart) {
  const auto ldd = testsupport::RunProcess({OX_LDD_PATH, OX_CLI_FILE});
  ASSERT_EQ(ldd.exit_status, 0) << ldd.err;
  EXPECT_NE(ldd.out.find("libc.so"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("libcurl"), std::string::npos) << ldd.out;
#ifndef __SANITIZE_ADDRESS__
  // Every library loaded at start costs start-up time; the release build
  // needs the C library alone (libstdc++, libgcc and libm are linked in).
  for (const char* lib : {"libstdc++", "libgcc_s", "libm.so", "libz", "libre2"}) {
    if (OX_LIBM_AT_START && std::string(lib) == "libm.so") continue;
    EXPECT_EQ(ldd.out.find(lib), std::string::npos) << lib << " in\n" << ldd.out;
  }
#endif

  // The loader's own account of runs that never touch the network.
  testsupport::ProcessOptions options;
  options.env["LD_DEBUG"] = "files";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"SendMetadata"}, {"gateways", "-h"}, {"connection", "x", "--help"}}) {
    std::vector<std::string> argv{OX_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = testsupport::RunProcess(argv, options);
    EXPECT_EQ(run.exit_status, 0) << args.front() << ": " << run.err;
    EXPECT_NE(run.err.find("libc.so"), std::string::npos) << args.front();
    EXPECT_EQ(run.err.find("libcurl"), std::string::npos) << args.front();
  }
}

}  // namespace
}  // namespace base::http
