// The Windows forms of what the program says about its system: the name in
// the User-Agent and the separator of the catalogues' resource path.
#include <gtest/gtest.h>

#include <string>

#include "base/system.h"
#include "client/request_setup.h"
#include "plugin/i18n/i18n.h"

namespace {

TEST(WindowsSystem, NameAndSeparatorReachTheUserAgentAndTheResourcePath) {
  EXPECT_EQ(std::string(base::SystemName()), "windows");
  EXPECT_EQ(base::PathSeparator(), '\\');
  EXPECT_EQ(client::UserAgent(), "ox-cli 0.3.0 / windows ");
  EXPECT_EQ(plugin::i18n::resourcePath, "plugin\\i18n\\resources");
}

}  // namespace
