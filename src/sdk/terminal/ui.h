// The console layer every command writes through: messages, OK and FAILED
// lines, warnings, tables, and questions answered on the input stream.
//
// The formatting operations take a printf-style template (see base/format.h)
// and its values. Without values the template is used exactly as given, so a
// text with a percent sign can be passed alone.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/format.h"
#include "sdk/terminal/prompt.h"
#include "sdk/terminal/stream.h"
#include "sdk/terminal/table.h"

namespace sdk::terminal {

// An answer and the error that may come with it. On error the value is the
// destination's starting value (false, the default, "", or -1 for SelectOne).
template <class T>
struct Reply {
  T value;
  base::ErrorPtr err;
};

class UI {
 public:
  virtual ~UI() = default;

  // Writes the formatted line and a line feed to the output.
  template <class... A>
  void Say(std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    SayArgs(format, list);
  }
  // Say of the formatted text in the warning colour.
  template <class... A>
  void Warn(std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    WarnArgs(format, list);
  }
  // "FAILED" in the failure colour, the formatted line and an empty line, to the error stream.
  template <class... A>
  void Failed(std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    FailedArgs(format, list);
  }
  // Asks without showing a default; an invalid answer is returned at once.
  template <class... A>
  Reply<std::string> Ask(std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    return AskArgs(format, list);
  }
  // As Ask, with the answer read without echo from a terminal.
  template <class... A>
  Reply<std::string> AskForPassword(std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    return AskForPasswordArgs(format, list);
  }
  // A yes/no question, false unless answered y or yes.
  template <class... A>
  Reply<bool> Confirm(std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    return ConfirmArgs(format, list);
  }
  template <class... A>
  Reply<bool> ConfirmWithDefault(bool def, std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    return ConfirmWithDefaultArgs(def, format, list);
  }
  // A numbered choice, asked again until valid; the position of the chosen
  // text, -1 without error for an empty answer.
  template <class... A>
  Reply<int> SelectOne(const std::vector<std::string>& choices, std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    return SelectOneArgs(choices, format, list);
  }

  // "OK" in the success colour.
  virtual void Ok() = 0;
  // The output stream, for text written without line handling.
  virtual sdk::terminal::Writer& Writer() = 0;
  // A table writing to the output.
  virtual std::unique_ptr<sdk::terminal::Table> Table(const std::vector<std::string>& headers) = 0;
  // Prompts over this UI's streams; options copied when given.
  virtual sdk::terminal::Prompt Prompt(const std::string& message, const PromptOptions* options) = 0;
  virtual sdk::terminal::Prompt ChoicesPrompt(const std::string& message, const std::vector<std::string>& choices,
                                              const PromptOptions* options) = 0;

  // The operations behind the templates above.
  virtual void SayArgs(std::string_view format, base::ArgSpan args) = 0;
  virtual void WarnArgs(std::string_view format, base::ArgSpan args) = 0;
  virtual void FailedArgs(std::string_view format, base::ArgSpan args) = 0;
  virtual Reply<std::string> AskArgs(std::string_view format, base::ArgSpan args) = 0;
  virtual Reply<std::string> AskForPasswordArgs(std::string_view format, base::ArgSpan args) = 0;
  virtual Reply<bool> ConfirmArgs(std::string_view format, base::ArgSpan args) = 0;
  virtual Reply<bool> ConfirmWithDefaultArgs(bool def, std::string_view format, base::ArgSpan args) = 0;
  virtual Reply<int> SelectOneArgs(const std::vector<std::string>& choices, std::string_view format,
                                   base::ArgSpan args) = 0;
};

// The UI over an input stream, an output writer and an error writer. It owns
// none of them.
class terminalUI : public UI {
 public:
  terminalUI(Reader& in, sdk::terminal::Writer& out, sdk::terminal::Writer& err)
      : In(&in), Out(&out), ErrOut(&err) {}

  // As Say, to the error stream.
  template <class... A>
  void Error(std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    ErrorArgs(format, list);
  }
  void ErrorArgs(std::string_view format, base::ArgSpan args);

  void Ok() override;
  sdk::terminal::Writer& Writer() override { return *Out; }
  std::unique_ptr<sdk::terminal::Table> Table(const std::vector<std::string>& headers) override;
  sdk::terminal::Prompt Prompt(const std::string& message, const PromptOptions* options) override;
  sdk::terminal::Prompt ChoicesPrompt(const std::string& message, const std::vector<std::string>& choices,
                                      const PromptOptions* options) override;

  void SayArgs(std::string_view format, base::ArgSpan args) override;
  void WarnArgs(std::string_view format, base::ArgSpan args) override;
  void FailedArgs(std::string_view format, base::ArgSpan args) override;
  Reply<std::string> AskArgs(std::string_view format, base::ArgSpan args) override;
  Reply<std::string> AskForPasswordArgs(std::string_view format, base::ArgSpan args) override;
  Reply<bool> ConfirmArgs(std::string_view format, base::ArgSpan args) override;
  Reply<bool> ConfirmWithDefaultArgs(bool def, std::string_view format, base::ArgSpan args) override;
  Reply<int> SelectOneArgs(const std::vector<std::string>& choices, std::string_view format,
                           base::ArgSpan args) override;

 private:
  Reader* In;
  sdk::terminal::Writer* Out;
  sdk::terminal::Writer* ErrOut;
};

std::unique_ptr<UI> NewUI(Reader& in, Writer& out, Writer& err);
// The UI over the process's standard input, Output and ErrOutput.
std::unique_ptr<UI> NewStdUI();

}  // namespace sdk::terminal
