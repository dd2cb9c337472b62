/*
 * Turns the formatted calls of a UI into text on the output or error stream, and its questions
 * into prompts over the input and output. A message method expands its template with Text and
 * passes the finished lines to WriteLines. A question method sets its PromptOptions, resolves a
 * Prompt into a local variable and returns that variable with the error. The streams are borrowed
 * pointers, so they must outlive the UI and whatever tables and prompts still use them.
 */
#include "sdk/terminal/ui.h"

#include "sdk/i18n/i18n.h"
#include "sdk/terminal/color.h"

namespace sdk::terminal {
namespace {

using sdk::i18n::T;

// The template filled with its values; used as it stands when there are none.
std::string Text(std::string_view format, base::ArgSpan args) {
  return args.empty() ? std::string(format) : base::Format(format, args);
}

// Every line leaves in one write. This is the one place where text reaches
// the console from Say, Warn, Ok, Error and Failed.
void WriteLines(Writer& w, std::string text) { w.Write(text); }

}  // namespace

void terminalUI::SayArgs(std::string_view format, base::ArgSpan args) {
  WriteLines(*Out, Text(format, args) + "\n");
}

void terminalUI::WarnArgs(std::string_view format, base::ArgSpan args) {
  // The line feed is added after colouring, so it stays outside the coloured text.
  WriteLines(*Out, WarningColor(Text(format, args)) + "\n");
}

void terminalUI::Ok() { WriteLines(*Out, SuccessColor(T("OK")) + "\n"); }

void terminalUI::ErrorArgs(std::string_view format, base::ArgSpan args) {
  WriteLines(*ErrOut, Text(format, args) + "\n");
}

void terminalUI::FailedArgs(std::string_view format, base::ArgSpan args) {
  // Heading, message and empty line are joined first, so other output cannot be written between
  // them by a separate call.
  WriteLines(*ErrOut, FailureColor(T("FAILED")) + "\n" + Text(format, args) + "\n\n");
}

std::unique_ptr<sdk::terminal::Table> terminalUI::Table(const std::vector<std::string>& headers) {
  return NewTable(*Out, headers);
}

sdk::terminal::Prompt terminalUI::Prompt(const std::string& message, const PromptOptions* options) {
  // The empty list marks a question without choices; null options mean a default PromptOptions.
  return sdk::terminal::Prompt(message, {}, options ? *options : PromptOptions{}, *In, *Out);
}

sdk::terminal::Prompt terminalUI::ChoicesPrompt(const std::string& message, const std::vector<std::string>& choices,
                                                const PromptOptions* options) {
  return sdk::terminal::Prompt(message, choices, options ? *options : PromptOptions{}, *In, *Out);
}

Reply<std::string> terminalUI::AskArgs(std::string_view format, base::ArgSpan args) {
  PromptOptions opts;
  opts.HideDefault = true;
  opts.NoLoop = true;
  std::string answer;
  auto err = Prompt(Text(format, args), &opts).Resolve(&answer);
  return {std::move(answer), std::move(err)};
}

Reply<std::string> terminalUI::AskForPasswordArgs(std::string_view format, base::ArgSpan args) {
  PromptOptions opts;
  opts.HideInput = true;
  opts.HideDefault = true;
  opts.NoLoop = true;
  std::string answer;
  auto err = Prompt(Text(format, args), &opts).Resolve(&answer);
  return {std::move(answer), std::move(err)};
}

Reply<bool> terminalUI::ConfirmArgs(std::string_view format, base::ArgSpan args) {
  return ConfirmWithDefaultArgs(false, format, args);
}

Reply<bool> terminalUI::ConfirmWithDefaultArgs(bool def, std::string_view format, base::ArgSpan args) {
  PromptOptions opts;
  opts.HideDefault = true;
  opts.NoLoop = true;
  // The default travels as the starting value of the variable Resolve fills; HideDefault only
  // keeps it from being shown.
  bool yes = def;
  auto err = Prompt(Text(format, args), &opts).Resolve(&yes);
  return {yes, std::move(err)};
}

Reply<int> terminalUI::SelectOneArgs(const std::vector<std::string>& choices, std::string_view format,
                                     base::ArgSpan args) {
  PromptOptions opts;
  // NoLoop keeps its default here, unlike in the other questions, because an invalid choice is
  // asked again.
  opts.HideDefault = true;
  std::string answer;
  auto err = ChoicesPrompt(Text(format, args), choices, &opts).Resolve(&answer);
  if (err) return {-1, std::move(err)};
  // Resolve yields the chosen text, so its position is looked up afterwards. Of equal texts the
  // first position is returned.
  for (size_t k = 0; k < choices.size(); ++k) {
    if (choices[k] == answer) return {static_cast<int>(k), nullptr};
  }
  // No choice matched, as after an empty answer. The error is null here, so callers must test the
  // value for -1 too.
  return {-1, nullptr};
}

std::unique_ptr<UI> NewUI(Reader& in, Writer& out, Writer& err) {
  return std::make_unique<terminalUI>(in, out, err);
}

std::unique_ptr<UI> NewStdUI() { return NewUI(Stdin(), Output(), ErrOutput()); }

}  // namespace sdk::terminal
