// The generator's command table: the program's entries (command_table.h)
// with runners that run nothing, so that the generator is built from the
// catalogue's sources alone, without the command run.
#include "plugin/metadata/command_table.h"

#include "base/error.h"

namespace plugin::metadata {
namespace {

base::ErrorPtr NotRun(sdk::plugin::PluginContext&, sdk::terminal::UI&, base::cli::Context&) {
  return base::MakeError("the metadata generator runs no command");
}

template <auto New, auto Operation>
struct NoAction {
  static constexpr RunnerFunction& Run = NotRun;
};

}  // namespace

std::span<const CommandEntry> CommandTable() { return command_table::kEntries<NoAction, NotRun>; }

}  // namespace plugin::metadata
