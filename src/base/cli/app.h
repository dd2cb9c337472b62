// A small command-line application framework: an application with commands,
// per-command flags, a version flag, per-command help flags, help rendered
// from replaceable templates through a replaceable printer, and exit errors.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/cli/command.h"
#include "base/cli/exit_error.h"
#include "base/cli/flag_set.h"
#include "base/error.h"
#include "base/text_template.h"

namespace base::cli {

// Where output goes: every call writes one piece of text.
using Sink = std::function<void(const std::string&)>;

class App;

// The parsed command line of the running command.
class Context {
 public:
  Context(App& app, const Command& command, FlagSet flags)
      : app_(app), command_(command), flags_(std::move(flags)) {}

  std::string String(const std::string& name) const { return flags_.String(name); }
  bool Bool(const std::string& name) const { return flags_.Bool(name); }
  bool IsSet(const std::string& name) const { return flags_.IsSet(name); }
  const std::vector<std::string>& Args() const { return flags_.Args(); }
  App& app() const { return app_; }
  const Command& command() const { return command_; }

 private:
  App& app_;
  const Command& command_;
  FlagSet flags_;
};

// Renders a template with its data and writes it to out.
using HelpPrinterFunc = std::function<void(const Sink& out, const std::string& templ, const tmpl::Value& data)>;

// A process-wide help template: a text, or a function that makes the text
// when a help first shows it (so that a run that shows no such help does not
// make it).
class HelpTemplateSetting {
 public:
  explicit HelpTemplateSetting(std::string text) : text_(std::move(text)) {}
  HelpTemplateSetting& operator=(std::string text) {
    text_ = std::move(text);
    make_ = nullptr;
    return *this;
  }
  // From now on the text is what make gives, asked for once, when first read.
  void MakeWith(std::function<std::string()> make) { make_ = std::move(make); }
  const std::string& Text() {
    if (make_) {
      text_ = make_();
      make_ = nullptr;
    }
    return text_;
  }
  operator const std::string&() { return Text(); }

 private:
  std::string text_;
  std::function<std::string()> make_;
};

// Process-wide help settings, replaceable before an application runs.
HelpTemplateSetting& CommandHelpTemplate();
HelpTemplateSetting& AppHelpTemplate();
HelpPrinterFunc& HelpPrinter();
// Prints "<name> version <version>\n".
std::function<void(const App&)>& VersionPrinter();

// The default printer: renders the template, aligns tab-separated columns,
// writes the result in one piece. Template errors are written as text.
void DefaultHelpPrinter(const Sink& out, const std::string& templ, const tmpl::Value& data);

// "--name value", "--force, -f" followed by a tab and the usage text.
std::string RenderFlag(const Flag& flag);
tmpl::Value CommandData(const Command& command);

class App {
 public:
  std::string Name;
  std::string Usage;
  std::string Version;
  std::vector<Command> Commands;
  Sink Writer;
  Sink ErrWriter;
  // The hint written to ErrWriter, as its own line, after an unknown command
  // name or an unknown flag of a command when a name is close to it (the
  // nearest one, dashes included for a flag: "--name"); none when unset.
  std::function<std::string(const std::string& nearest)> Hint;

  // Runs the application on arguments (the first one is the program name).
  // nullptr: success. An ExitError: the process is to end with its status
  // (its message has been written to ErrWriter). Any other error: the run
  // failed in a way the caller reports (for example a ParseError).
  [[nodiscard]] ErrorPtr Run(const std::vector<std::string>& arguments);

  void ShowAppHelp() const;
  // The help of the first command answering to name; an ExitError with
  // status 3 when there is none.
  [[nodiscard]] ErrorPtr ShowCommandHelp(const std::string& name) const;
  // The help of a command of this application.
  void PrintCommandHelp(const Command& command) const;
  const Command* FindCommand(const std::string& name) const;

 private:
  [[nodiscard]] ErrorPtr RunCommand(const Command& command, const std::vector<std::string>& args);
  [[nodiscard]] ErrorPtr HandleExit(ErrorPtr err) const;
  // The Hint line for given when one of names is close to it.
  void WriteHint(const std::string& given, const std::vector<std::string>& names, bool flags) const;
  tmpl::Value AppData() const;
};

}  // namespace base::cli
