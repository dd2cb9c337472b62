/*
 * Checks the given flags before any setting is touched, then passes each one present to the
 * configuration store and reports a single result for them all.
 */
#include "settings_commands.h"

#include <charconv>
#include <iostream>

#include "flags.h"
#include "host_config.h"
#include "output.h"

namespace host {

int ConfigCommand(const std::vector<std::string>& args) {
  const char* kUsage = "skyloom config [--locale LOCALE] [--trace true|false|PATH] [--color true|false] "
                       "[--http-timeout SECONDS]";
  auto flags = ParseFlags(args, {{"--locale", "locale"},
                                 {"--trace", "trace"},
                                 {"--color", "color"},
                                 {"--http-timeout", "http-timeout"}});
  if (!flags.ok() || flags->empty()) {
    if (!flags.ok()) std::cerr << base::MessageOf(flags.error()) << "\n";
    return Usage(kUsage);
  }
  // Negative means the flag was not given; since negative input is rejected below, 0 remains a
  // value that can be stored.
  int64_t timeout = -1;
  if (auto it = flags->find("http-timeout"); it != flags->end()) {
    const std::string& v = it->second;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), timeout);
    // The end check rejects trailing text: 30s parses as 30 but stops at the s. An empty value
    // fails through ec.
    if (ec != std::errc() || end != v.data() + v.size() || timeout < 0)
      return Fail("--http-timeout takes a whole number of seconds, not '" + v + "'.");
  }
  if (auto it = flags->find("color"); it != flags->end() && it->second != "true" && it->second != "false")
    return Fail("--color takes true or false, not '" + it->second + "'.");

  HostConfig config;
  auto& store = config.store();
  if (flags->count("locale")) store.SetLocale(flags->at("locale"));
  if (flags->count("trace")) store.SetTrace(flags->at("trace"));
  if (flags->count("color")) store.SetColorEnabled(flags->at("color"));
  if (timeout >= 0) store.SetHTTPTimeout(timeout);
  // The setters' results are not looked at one by one; this one check after them decides between
  // failure and OK.
  if (auto err = config.error()) return Fail(base::MessageOf(err));
  std::cout << "OK\n";
  return 0;
}

}  // namespace host
