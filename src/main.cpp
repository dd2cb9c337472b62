// Process entry of the ox-cli plug-in.
#include <cstdio>
#include <string>
#include <vector>

#include "base/process_start.h"
#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/i18n.h"
#include "plugin/ostrel_cli_plugin.h"
#include "sdk/i18n/i18n.h"
#include "sdk/plugin/plugin.h"
#include "sdk/plugin/plugin_context.h"

int main(int argc, char** argv) {
  // No core file (the process holds the user's tokens), the standard
  // streams made safe to use: before anything is read.
  base::PrepareProcess();
  // Translation first: the SDK's T in en_US, the plug-in's T in the start-up
  // locale (the host's "Locale", else the system's, else en_US); the
  // catalogue is built with the plug-in's T at its first use (the metadata,
  // the help, a command), which the run never binds anew. The host store
  // opened here
  // is the run's one: the plug-in context takes it over with what it has
  // read, and any failure met here (an unreadable file just means no
  // configured locale) is handled there, as if met by the context.
  sdk::i18n::Init();
  sdk::plugin::HostStore host;
  plugin::i18n::BindT(plugin::i18n::Init(host.Store(), plugin::i18n::detection::SystemLocaleDetector()));
  plugin::OstrelCliPlugin p;
  const std::vector<std::string> args = base::CommandLineArguments(argc, argv);
  try {
    return sdk::plugin::StartWithArgs(p, args, host);
  } catch (const sdk::plugin::FatalConfigError& e) {
    // A configuration failure outside a command action (inside one the
    // action guard handles it).
    std::fprintf(stderr, "%s\n", e.what());
    return sdk::plugin::kFatalConfigExitStatus;
  }
}
