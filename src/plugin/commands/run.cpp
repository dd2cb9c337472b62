#include "plugin/commands/run.h"

#include <exception>

#include "base/cli/exit_error.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/i18n.h"
#include "plugin/metadata/catalogue.h"
#include "plugin/utils/utils.h"
#include "sdk/ceruvex/env.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/ui.h"
#include "sdk/trace/printer.h"

namespace plugin::commands {

using plugin::i18n::T;

namespace {

const char kPlaceholder[] = "${COMMAND_NAME}";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

}  // namespace

void initTrace(sdk::plugin::PluginContext& context) {
  sdk::trace::SetLogger(
      sdk::trace::NewLogger(sdk::ceruvex::EnvWins(sdk::ceruvex::EnvTrace, [&context] { return context.Trace(); })));
}

void initCustomizedHelp(sdk::plugin::PluginContext& context) {
  // Each template is translated when a help first shows it.
  base::cli::CommandHelpTemplate().MakeWith([] { return metadata::HelpTemplate(); });
  base::cli::AppHelpTemplate().MakeWith([] { return metadata::SubcommandHelpTemplate(); });
  base::cli::HelpPrinterFunc previous = base::cli::HelpPrinter();
  base::cli::HelpPrinter() = [previous, &context](const base::cli::Sink& out, const std::string& templ,
                                                   const base::tmpl::Value& data) {
    std::string buffer;
    previous([&buffer](const std::string& s) { buffer += s; }, templ, data);
    out(ReplaceAll(std::move(buffer), kPlaceholder, context.CLIName()));
  };
  // The version line names the host's command too, as the help does.
  base::cli::VersionPrinter() = [&context](const base::cli::App& app) {
    if (app.Writer) app.Writer(ReplaceAll(app.Name, kPlaceholder, context.CLIName()) + " version " + app.Version + "\n");
  };
}

base::ErrorPtr PreChecktRequirement(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui,
                                    base::cli::Context& /*parsed*/) {
  if (!context.IsLoggedIn()) {
    const std::string message = T("Not logged in. Use '{{.Command}}' to log in.",
                                  {{"Command", sdk::terminal::CommandColor(context.CLIName() + " login")}});
    return utils::FailWithError(message, ui);
  }
  if (context.CloudType() != "public") {
    return utils::FailWithError(T("The operation is only supported in Quorvel public cloud."), ui);
  }
  return nullptr;
}

base::cli::Action ActionWrapper(base::cli::Action action, sdk::plugin::PluginContext& context,
                                sdk::terminal::UI& ui) {
  return [action = std::move(action), &context, &ui](base::cli::Context& parsed) -> base::ErrorPtr {
    // A command works with the login of the configuration: a folder or file
    // that could not be used ends the run here ("configuration error: ..."),
    // and only here, so that the help flag and the version need no usable
    // folder. The help command asks for a login too, which a folder that
    // could not even be made cannot hold: it says that there is none.
    context.RequireConfiguration(/*folder_may_be_missing=*/parsed.command().Name == "help");
    if (base::ErrorPtr err = PreChecktRequirement(context, ui, parsed)) return err;
    base::ErrorPtr result;
    try {
      result = action(parsed);
    } catch (const std::exception& e) {
      // The fatal configuration error and any other unexpected failure.
      result = base::cli::NewExitError(e.what(), base::cli::kExitFailure);
    } catch (...) {
      result = base::cli::NewExitError("unexpected failure", base::cli::kExitFailure);
    }
    if (base::Is<errors::InvalidUsageError>(result)) {
      ui.Failed("%v", result);
      parsed.app().PrintCommandHelp(parsed.command());
      result = base::cli::NewExitError("", base::cli::kExitUsage);
    }
    return result;
  };
}

std::vector<base::cli::Command> createActionCommands(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui) {
  const std::size_t count = metadata::CatalogueSize();
  std::vector<base::cli::Command> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const metadata::CommandEntry& entry = metadata::CatalogueEntryAt(i);
    base::cli::Command& cmd = out[i];
    // The names answer the lookup; everything else is the catalogue's
    // record, translated when this run first needs it.
    cmd.Name = entry.name;
    cmd.Aliases = {std::string(entry.alias)};
    cmd.details = [i]() -> const base::cli::Command& { return metadata::CatalogueCommandAt(i).record; };
    // The wrapped action is made when the command runs: a run runs one.
    const metadata::Runner run = entry.run;
    cmd.action = [run, &context, &ui](base::cli::Context& parsed) {
      return ActionWrapper(
          [run, &context, &ui](base::cli::Context& p) { return run(context, ui, p); }, context, ui)(parsed);
    };
  }
  return out;
}

base::ErrorPtr RunHelp(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui, base::cli::Context& parsed) {
  return HelpCommand(ui, context).Run(parsed);
}

base::ErrorPtr HelpCommand::Run(base::cli::Context& parsed) {
  const auto& args = parsed.Args();
  if (args.empty()) {
    parsed.app().ShowAppHelp();
    return nullptr;
  }
  if (args.size() == 1 && parsed.app().FindCommand(args.front()) != nullptr) {
    return parsed.app().ShowCommandHelp(args.front());
  }
  std::string joined;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += args[i];
  }
  const auto b = joined.find_first_not_of("[]");
  const auto e = joined.find_last_not_of("[]");
  joined = b == std::string::npos ? "" : joined.substr(b, e - b + 1);
  return base::cli::NewExitError(T("'{{.Command}}' is not a registered command. See '{{.App}} help'.",
                                   {{"Command", utils::Shown(joined)}, {"App", Context.CLIName()}}),
                                 base::cli::kExitFailure);
}

base::cli::App GetCliApp(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui) {
  base::cli::App app;
  app.Name = std::string(kPlaceholder) + " ox";
  app.Usage = T("Manage Ostrel Gateway service");
  app.Writer = [&ui](const std::string& s) { ui.Writer().Write(s); };
  app.ErrWriter = [](const std::string& s) { sdk::terminal::ErrOutput().Write(s); };
  app.Hint = [](const std::string& nearest) { return T("Did you mean '{{.Name}}'?", {{"Name", nearest}}); };

  app.Commands = createActionCommands(context, ui);
  return app;
}

int RunCommandLine(sdk::plugin::PluginContext& context, sdk::terminal::UI& ui, const std::vector<std::string>& args) {
  initTrace(context);
  initCustomizedHelp(context);
  base::cli::App app = GetCliApp(context, ui);
  app.Version = "0.3.0";
  std::vector<std::string> argv{"ox"};
  argv.insert(argv.end(), args.begin(), args.end());
  return exitStatusOf(app.Run(argv), ui);
}

int exitStatusOf(const base::ErrorPtr& err, sdk::terminal::UI& ui) {
  if (err == nullptr) {
    // A result that did not reach standard output (a full disk, a closed
    // stream) is no success, whatever the command itself did.
    if (const base::ErrorPtr lost = ui.Writer().Failure()) {
      sdk::trace::Logger()->Println("Unable to write the output:\n", lost->Message());
      return base::cli::kExitFailure;
    }
    return base::cli::kExitOK;
  }
  if (const auto* exit = base::As<base::cli::ExitError>(err)) return exit->Code();
  sdk::trace::Logger()->Println(T("Failing with error: "), err->Message());
  ui.Say(sdk::terminal::FailureColor(T("FAILED")));
  // A refused command line is wrong usage; anything else is a failure.
  return base::Is<base::cli::ParseError>(err) ? base::cli::kExitUsage : base::cli::kExitFailure;
}

}  // namespace plugin::commands
