/*
 * Carries a command line from its arguments to a command's action: the version flag is parsed
 * first, the first positional argument selects the command, and the rest is parsed with that
 * command's flags. Help takes the same route everywhere, as data built from the App or a Command,
 * rendered by the process-wide printer with a process-wide template. Help and usage errors go to
 * Writer, exit messages and hints to ErrWriter. Errors are returned rather than ending the
 * process, so the caller decides the exit status.
 */
#include "base/cli/app.h"

#include "base/cli/nearest_name.h"
#include "base/tab_align.h"
#include "base/terminal_escape.h"

namespace base::cli {

// The static is built on the first call and returned by reference, so an assignment through it
// changes the help of every App in the process.
HelpTemplateSetting& CommandHelpTemplate() {
  static HelpTemplateSetting t(
      "NAME:\n   {{.Name}} - {{.Description}}\n\nUSAGE:\n   {{.Usage}}\n{{with .VisibleFlags}}\nOPTIONS:\n"
      "{{range .}}   {{.}}\n{{end}}{{end}}");
  return t;
}

HelpTemplateSetting& AppHelpTemplate() {
  static HelpTemplateSetting t(
      "NAME:\n   {{.Name}} - {{.Usage}}\n\nUSAGE:\n   {{.Name}} command [arguments...]\n{{if .Commands}}\nCOMMANDS:\n"
      "{{range .VisibleCommands}}   {{.Name}}{{ \"\\t\" }}{{.Description}}\n{{end}}{{end}}");
  return t;
}

void DefaultHelpPrinter(const Sink& out, const std::string& templ, const tmpl::Value& data) {
  auto rendered = tmpl::Template(templ).Execute(data);
  if (!rendered.ok()) {
    out(rendered.error()->Message() + "\n");
    return;
  }
  // Alignment waits for the whole text, since a column's width depends on all its rows.
  out(AlignTabs(rendered.value()));
}

HelpPrinterFunc& HelpPrinter() {
  static HelpPrinterFunc p = DefaultHelpPrinter;
  return p;
}

std::function<void(const App&)>& VersionPrinter() {
  static std::function<void(const App&)> p = [](const App& app) {
    // Calling an empty std::function throws, so an App without a Writer prints no version.
    if (app.Writer) app.Writer(app.Name + " version " + app.Version + "\n");
  };
  return p;
}

// The dashes follow the length of each name, and " value" is repeated after each: a string flag
// "output, o" gives "--output value, -o value".
std::string RenderFlag(const Flag& flag) {
  std::string out;
  for (const auto& n : flag.Names()) {
    if (!out.empty()) out += ", ";
    out += (n.size() > 1 ? "--" : "-") + n;
    if (flag.TakesValue()) out += " value";
  }
  return out + "\t" + flag.Usage;
}

// Name and aliases come from the command itself, the texts and flags from Details(). A command
// whose texts are made on demand must therefore still carry its own name.
tmpl::Value CommandData(const Command& command) {
  const Command& details = command.Details();
  tmpl::List aliases, flags;
  for (const auto& a : command.Aliases) aliases.emplace_back(a);
  for (const auto& f : details.Flags) flags.emplace_back(RenderFlag(f));
  return tmpl::Object{{"Name", command.Name},
                      {"Aliases", std::move(aliases)},
                      {"Category", details.Category},
                      {"Usage", details.Usage},
                      {"Description", details.Description},
                      {"VisibleFlags", std::move(flags)}};
}

tmpl::Value App::AppData() const {
  tmpl::List commands;
  for (const auto& c : Commands) commands.push_back(CommandData(c));
  // Both keys hold the same list, so a template can use either and no command is hidden.
  return tmpl::Object{{"Name", Name},
                      {"Usage", Usage},
                      {"Version", Version},
                      {"Commands", commands},
                      {"VisibleCommands", commands}};
}

// The first match in Commands order wins, by name or alias. The pointer refers into Commands and
// is valid only while that vector is unchanged.
const Command* App::FindCommand(const std::string& name) const {
  for (const auto& c : Commands) {
    if (c.HasName(name)) return &c;
  }
  return nullptr;
}

void App::ShowAppHelp() const { HelpPrinter()(Writer, AppHelpTemplate().Text(), AppData()); }

void App::PrintCommandHelp(const Command& command) const {
  HelpPrinter()(Writer, CommandHelpTemplate().Text(), CommandData(command));
}

// An unknown name is only returned as an error here, not printed; Run passes it through HandleExit
// for that.
ErrorPtr App::ShowCommandHelp(const std::string& name) const {
  if (const Command* c = FindCommand(name)) {
    PrintCommandHelp(*c);
    return nullptr;
  }
  // The name as typed goes to the terminal: its control characters shown, not obeyed.
  return NewExitError("No help topic for '" + EscapeForTerminal(name) + "'", kExitUnknownCommand);
}

// Prints only the message of an ExitError and returns the error as it came. An empty message
// prints nothing, which lets an action set just the exit status.
ErrorPtr App::HandleExit(ErrorPtr err) const {
  if (const auto* exit = As<ExitError>(err)) {
    const std::string msg = exit->Message();
    if (!msg.empty() && ErrWriter) ErrWriter(msg + "\n");
  }
  return err;
}

ErrorPtr App::Run(const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  // Without the size check, begin() + 1 would run past the end of an empty vector.
  if (arguments.size() > 1) rest.assign(arguments.begin() + 1, arguments.end());

  // Application level: only the version flag, parsed up to the first non-flag.
  FlagSet app_flags({BoolFlag("version, v", "print the version")});
  if (ErrorPtr err = app_flags.Parse(rest)) {
    Writer("Incorrect Usage. " + err->Message() + "\n\n");
    ShowAppHelp();
    return err;
  }
  if (app_flags.Bool("version")) {
    VersionPrinter()(*this);
    return nullptr;
  }
  const auto& positional = app_flags.Args();
  if (positional.empty()) {
    ShowAppHelp();
    return nullptr;
  }
  if (const Command* c = FindCommand(positional.front())) {
    return RunCommand(*c, std::vector<std::string>(positional.begin() + 1, positional.end()));
  }
  // Written before the hint below, so that the error comes first on ErrWriter.
  ErrorPtr unknown = HandleExit(ShowCommandHelp(positional.front()));
  std::vector<std::string> names;
  for (const auto& c : Commands) {
    names.push_back(c.Name);
    // Aliases count too, so a slip in an alias also gets a hint.
    names.insert(names.end(), c.Aliases.begin(), c.Aliases.end());
  }
  WriteHint(positional.front(), names, false);
  return unknown;
}

void App::WriteHint(const std::string& given, const std::vector<std::string>& names, bool flags) const {
  if (!Hint || !ErrWriter) return;
  auto nearest = NearestName(given, names);
  if (!nearest) return;
  // Names are stored without dashes: "force" becomes "--force", "f" becomes "-f", and a command
  // name stays bare.
  const std::string dashes = !flags ? "" : nearest->size() > 1 ? "--" : "-";
  ErrWriter(Hint(dashes + *nearest) + "\n");
}

ErrorPtr App::RunCommand(const Command& command, const std::vector<std::string>& args) {
  // A copy, so the help flag added next stays out of the command's record and CommandData does not
  // list it.
  std::vector<Flag> flags = command.Details().Flags;
  flags.push_back(BoolFlag("help, h", "show help"));
  std::vector<std::string> flag_names;
  for (const auto& f : flags) {
    // Has to happen before flags is moved into the set below.
    for (auto& n : f.Names()) flag_names.push_back(std::move(n));
  }
  FlagSet set(std::move(flags));
  ErrorPtr parse_error = set.Parse(ReorderArgs(args));
  // Takes over the set, so parsing has to come first; the action reads its flags from this
  // context.
  Context ctx(*this, command, std::move(set));
  if (parse_error) {
    Writer("Incorrect Usage: " + parse_error->Message() + "\n\n");
    PrintCommandHelp(command);
    if (const auto* unknown = As<UnknownFlagError>(parse_error)) WriteHint(unknown->name(), flag_names, true);
    return parse_error;
  }
  // Help wins over the action, which is then not run.
  if (ctx.Bool("help")) {
    PrintCommandHelp(command);
    return nullptr;
  }
  // A command without an action counts as success.
  if (!command.action) return nullptr;
  return HandleExit(command.action(ctx));
}

}  // namespace base::cli
