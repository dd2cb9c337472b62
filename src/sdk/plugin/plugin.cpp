#include "sdk/plugin/plugin.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sdk/i18n/i18n.h"
#include "sdk/plugin/plugin_context.h"

namespace sdk::plugin {
namespace {

// Writes all of data to fd, retrying short writes; false on failure.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int StartWithArgs(Plugin& plugin, const std::vector<std::string>& args) {
  HostStore host;
  return StartWithArgs(plugin, args, host);
}

int StartWithArgs(Plugin& plugin, const std::vector<std::string>& args, HostStore& host) {
  if (args.size() == 1 && args[0] == "SendMetadata") {
    // The document the plug-in has ready (encoded when it was built) when it
    // has one for its start-up state, else the record encoded now.
    std::string encoded;
    std::string_view doc;
    if (const std::optional<std::string_view> ready = plugin.EncodedMetadata()) {
      doc = *ready;
    } else {
      PluginMetadata m = plugin.GetMetadata();
      StampSDKVersion(m);
      encoded = EncodeMetadata(m);
      doc = encoded;
    }
    // A short or failed write would hand the host half a document: report it.
    if (!WriteAll(STDOUT_FILENO, doc)) {
      const int err = errno;
      std::fprintf(stderr, "ox-cli: could not write the metadata document: %s\n", std::strerror(err));
      return 1;
    }
    return 0;
  }
  // The command run: the context for the plug-in's name, the SDK's texts in
  // the context's locale, then the plug-in runs the command line.
  const std::string name = plugin.Name();
  std::shared_ptr<PluginContext> context = InitPluginContext(name, host);
  i18n::BindT(i18n::Tfunc({context->Locale()}));
  return plugin.Run(*context, args);
}

}  // namespace sdk::plugin
