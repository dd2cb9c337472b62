// The metadata document as the host receives it from the program it
// installs (on Windows: ox-cli.exe), byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/ox.h"

namespace {

TEST(Metadata, TheDocumentByteForByteWithNothingOnTheErrorStream) {
  std::ifstream in(std::filesystem::path(OX_SOURCE_DIR) / "tests/unit/plugin/testdata/metadata_en_US.json",
                   std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  ASSERT_FALSE(want.str().empty());
  e2e::OxHome home;
  const auto r = home.Run({"SendMetadata"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, want.str());
  EXPECT_EQ(r.err, "");
}

}  // namespace
