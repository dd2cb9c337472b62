// The flag parser over arbitrary command lines: arguments separated by 0x00,
// parsed against a flag set like the plug-in's commands use (string flags,
// switches, short and long names).
//
// Properties: nothing crashes; reordering keeps every argument; after a
// successful parse the positional arguments are input arguments, and a flag
// reported as given has a value that appears in the input (or is a switch).
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/cli/command.h"
#include "base/cli/flag_set.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const std::vector<std::string> args = fuzz::Split(in.Rest(), '\0');

  const std::vector<std::string> reordered = base::cli::ReorderArgs(args);
  auto a = args;
  auto b = reordered;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  fuzz::Check(a == b, "reordering keeps every argument");

  base::cli::FlagSet flags({
      base::cli::StringFlag("name, n", "the name"),
      base::cli::StringFlag("location, l", "the location"),
      base::cli::StringFlag("output", "the output format"),
      base::cli::BoolFlag("force, f", "no confirmation"),
      base::cli::BoolFlag("global", "global routing"),
  });
  if (auto err = flags.Parse(reordered)) {
    fuzz::Check(!err->Message().empty(), "a parse failure has a text");
    return 0;
  }
  // A set, not a search per argument: inputs hold thousands of arguments.
  const std::unordered_set<std::string> given(args.begin(), args.end());
  for (const auto& p : flags.Args()) {
    fuzz::Check(given.count(p) == 1, "a positional argument came from the input");
  }
  for (const char* name : {"name", "n", "location", "l", "output"}) {
    if (!flags.IsSet(name)) continue;
    const std::string v = flags.String(name);
    const bool seen = std::any_of(args.begin(), args.end(),
                                  [&v](const std::string& arg) { return arg.find(v) != std::string::npos; });
    fuzz::Check(seen, "a flag's value came from the input");
  }
  (void)flags.Bool("force");
  (void)flags.Bool("f");
  (void)flags.Bool("global");
  return 0;
}
