// Process entry of the ox-cli plug-in.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/i18n.h"
#include "plugin/metadata/catalogue.h"
#include "plugin/ostrel_cli_plugin.h"
#include "sdk/configuration/core_config/repository.h"
#include "sdk/i18n/i18n.h"
#include "sdk/plugin/plugin.h"
#include "sdk/plugin/plugin_context.h"

namespace {

// Descriptors 0 to 2, taken before anything opens a file or a socket. Had
// the caller closed one, the next descriptor opened would take its number
// (a configuration file, libcurl's wake-up socket), and what the program
// writes to standard output would go there. Each is held by /dev/null open
// the other way round, so that reading or writing it still fails as on a
// closed stream.
void HoldStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // No core file, whatever limit the caller set: the process holds the
  // user's access and refresh tokens in memory. One call at start, before
  // anything is read.
  const struct rlimit no_core {0, 0};
  (void)::setrlimit(RLIMIT_CORE, &no_core);
  HoldStandardDescriptors();
  // Translation first: the SDK's T in en_US, the plug-in's T in the start-up
  // locale (the host's "Locale", else the system's, else en_US); the
  // catalogue is then built with the plug-in's T. The host store opened here
  // serves only this one read and ignores every error: an unreadable file
  // just means no configured locale.
  sdk::i18n::Init();
  {
    auto host_config = sdk::core_config::NewCoreConfig([](const base::ErrorPtr&) {});
    plugin::i18n::BindT(plugin::i18n::Init(*host_config, plugin::i18n::detection::SystemLocaleDetector()));
  }
  plugin::metadata::InitCatalogue();
  plugin::OstrelCliPlugin p;
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return sdk::plugin::StartWithArgs(p, args);
  } catch (const sdk::plugin::FatalConfigError& e) {
    // A configuration failure outside a command action (inside one the
    // action guard handles it).
    std::fprintf(stderr, "%s\n", e.what());
    return sdk::plugin::kFatalConfigExitStatus;
  }
}
