// The console colour scheme: SGR (ECMA-48 Select Graphic Rendition)
// sequences around a text, switched off once for the whole process when
// colour is not wanted.
#pragma once

#include <string>
#include <string_view>

namespace sdk::terminal {

// A colour, as its SGR parameters ("31;1").
struct Color {
  std::string_view sgr;
};

inline constexpr Color kBold{"1"};
inline constexpr Color kYellowBold{"33;1"};
inline constexpr Color kRedBold{"31;1"};
inline constexpr Color kGreenBold{"32;1"};
inline constexpr Color kCyanBold{"36;1"};
inline constexpr Color kMagentaBold{"35;1"};

// ESC [ <sgr> m, the text taken literally, ESC [ 0 m; the text alone when
// colour is off.
std::string Colorize(std::string_view text, Color color);

std::string HeaderColor(std::string_view text);              // bold
std::string CommandColor(std::string_view text);             // yellow, bold
std::string FailureColor(std::string_view text);             // red, bold
std::string SuccessColor(std::string_view text);             // green, bold
std::string EntityNameColor(std::string_view text);          // cyan, bold
std::string PromptColor(std::string_view text);              // cyan, bold
std::string TableContentHeaderColor(std::string_view text);  // cyan, bold
std::string WarningColor(std::string_view text);             // magenta, bold

// text with every colour sequence removed (pattern
// \x1B\[([0-9]{1,2}(;[0-9]{1,2})?)?[m|K]).
std::string Decolorize(std::string_view text);

// Whether standard output is a terminal.
bool isTerminal();

// Whether standard output was a terminal when colour support was set up.
bool TerminalSupportsColors();

// The colour decision. When SKYLOOM_COLOR (or CERUVEX_COLOR) is set: "false"
// → off, "true" → on, any other value → on exactly when standard output is a
// terminal. When neither is set (or both are empty): NO_COLOR non-empty → off;
// else CLICOLOR_FORCE non-empty and not "0" → on; else TERM "dumb" → off;
// else on exactly when standard output is a terminal.
bool ColorsEnabled();

// Takes the colour decision for the process: checks the terminal and sets the
// no-colour switch to the negation of ColorsEnabled(). Runs by itself before
// the first colour helper is used; calling it again takes the decision anew.
void InitColorSupport();

// The no-colour switch consulted by every colour helper.
bool NoColor();
void SetNoColor(bool off);

}  // namespace sdk::terminal
