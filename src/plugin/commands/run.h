// The command run: builds the command-line application from the catalogue,
// wraps every action with the login and cloud checks and the failure
// handling, installs the help texts, and runs one command line.
#pragma once

#include <string>
#include <vector>

#include "base/cli/app.h"
#include "base/error.h"
#include "plugin/metadata/catalogue.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::terminal {
class UI;
}

namespace plugin::commands {

// Selects the process-wide trace printer from the environment, else the host configuration.
void initTrace(sdk::plugin::PluginContext& context);
// Installs the help templates and the printer that fills in the host's command name.
void initCustomizedHelp(sdk::plugin::PluginContext& context);

base::cli::App GetCliApp(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui);

// The application's commands, one per catalogue command in the catalogue's
// order: its names, its record (texts and flags) through Command::details,
// built when the run first needs it, and the runner of its table entry,
// bound to this run's context and UI and wrapped by ActionWrapper.
std::vector<base::cli::Command> createActionCommands(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui);

// Runs the login and cloud checks before the action, and turns an abnormal
// failure into exit status 1 and a usage error into the command's help and
// exit status 2.
base::cli::Action ActionWrapper(base::cli::Action action, sdk::plugin::PluginContext& context,
                                sdk::terminal::UI& ui);

base::ErrorPtr PreChecktRequirement(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui,
                                    base::cli::Context& parsed);

// The help command's action: HelpCommand(ui, context).Run(parsed).
base::ErrorPtr RunHelp(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui, base::cli::Context& parsed);

class HelpCommand {
 public:
  HelpCommand(sdk::terminal::UI& ui, sdk::plugin::PluginContext& context) : UI(ui), Context(context) {}
  base::ErrorPtr Run(base::cli::Context& parsed);

  sdk::terminal::UI& UI;
  sdk::plugin::PluginContext& Context;
};

// The exit status of what a run of the application returned: 0 for nothing,
// an exit error's own status (its message has been printed already). Any
// other error is traced and answered with "FAILED" on standard output, and
// gives 2 when the command line was refused (wrong usage), else 1.
int exitStatusOf(const base::ErrorPtr& err, sdk::terminal::UI& ui);

// Runs the application on "ox" followed by args and maps the outcome to the
// process exit status.
int RunCommandLine(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui, const std::vector<std::string>& args);

}  // namespace plugin::commands
