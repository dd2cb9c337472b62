/*
 * Turns the argument list into a CommandLine, or into a message about the first argument it cannot
 * use. ParseCommandLine walks the list once, its value lambda takes the argument after an option,
 * and ParseInt holds numbers to the range of that option. Options not given keep their defaults,
 * and a repeated one overwrites the earlier value.
 */
#include "options.h"

#include <charconv>

namespace emulator {

// The defaults quoted here are plain text, so changing one in the settings means editing it here
// too.
const char* const kUsage =
    "usage: ox-emulator [options]\n"
    "  --port N              port on 127.0.0.1 (default 0: an ephemeral port)\n"
    "  --cert FILE --key FILE  serve HTTPS with this PEM certificate and key\n"
    "  --deterministic       fixed clock (2020-03-31T10:00:00.000Z) and numbered ids\n"
    "  --page-size N         default page size of lists (default 50)\n"
    "  --token-lifetime S    access token lifetime in seconds (default 3600)\n"
    "  --client-id ID        token service client id (default sk)\n"
    "  --client-secret S     token service client secret (default sk)\n"
    "  --verbose             one line per request on standard error\n"
    "Prints the base URL as the first line of standard output; stops on SIGTERM or SIGINT.\n";

namespace {

// Accepts only text that is a number from end to end: "80x" stops short of end, and a leading
// space or plus sign fails in from_chars. *out is written only on success.
bool ParseInt(const std::string& text, long long min, long long max, long long* out) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return false;
  *out = value;
  return true;
}

}  // namespace

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances the loop's own index, so the value is not read again as an option. It takes
    // whatever comes next, even text that starts with dashes.
    const auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after help, so a bad argument later in the list still yields a message.
      cl.help = true;
    } else if (a == "--deterministic") {
      cl.server.deterministic = true;
    } else if (a == "--verbose") {
      cl.server.verbose = true;
    } else if (a == "--port") {
      if (!value(&v) || !ParseInt(v, 0, 65535, &n)) return std::string("--port needs a number from 0 to 65535");
      // The range check above makes this narrowing lossless.
      cl.server.port = static_cast<int>(n);
    } else if (a == "--cert") {
      if (!value(&cl.server.cert)) return std::string("--cert needs a file");
    } else if (a == "--key") {
      if (!value(&cl.server.key)) return std::string("--key needs a file");
    } else if (a == "--page-size") {
      if (!value(&v) || !ParseInt(v, 1, 1000, &n)) return std::string("--page-size needs a number from 1 to 1000");
      cl.server.settings.page_size = n;
    } else if (a == "--token-lifetime") {
      if (!value(&v) || !ParseInt(v, 1, 315360000, &n)) {
        return std::string("--token-lifetime needs a number of seconds from 1 to 315360000");
      }
      cl.server.settings.token_lifetime = n;
    } else if (a == "--client-id") {
      if (!value(&cl.server.settings.client_id)) return std::string("--client-id needs a value");
    } else if (a == "--client-secret") {
      if (!value(&cl.server.settings.client_secret)) return std::string("--client-secret needs a value");
    } else {
      return "unknown argument " + a;
    }
  }
  return cl;
}

}  // namespace emulator
