/*
 * Wraps text in SGR sequences or strips them. The colour helpers obey one process-wide switch: the
 * first use goes through EnsureInit, which probes the terminal and the environment once and stores
 * both results in atomics that later calls just load. SetNoColor overrides the switch, while
 * InitColorSupport decides again and so discards an override. ColorsEnabled reads the environment
 * anew on each call but relies on the stored terminal state.
 */
#include "sdk/terminal/color.h"

#include <re2/re2.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "sdk/ceruvex/env.h"
#include "sdk/terminal/console.h"

namespace sdk::terminal {
namespace {

std::atomic<bool> g_terminal{false};
std::atomic<bool> g_no_color{true};
std::once_flag g_init;

bool Decide(bool terminal) {
  // The host's colour setting ("true", "false"; anything else leaves it to
  // the terminal) wins; without one, the conventions other console programs
  // follow (no-color.org, CLICOLOR_FORCE, a dumb terminal).
  const auto host_setting = [terminal](const std::string& value) -> std::optional<bool> {
    if (value.empty()) return std::nullopt;
    if (value == "false") return false;
    if (value == "true") return true;
    return terminal;
  };
  const auto conventions = [terminal] {
    // The order decides conflicts: NO_COLOR=1 with CLICOLOR_FORCE=1 gives no colour, while
    // CLICOLOR_FORCE=1 with TERM=dumb gives colour.
    if (!base::GetEnvOr("NO_COLOR").empty()) return false;
    const std::string force = base::GetEnvOr("CLICOLOR_FORCE");
    if (!force.empty() && force != "0") return true;
    if (base::GetEnvOr("TERM") == "dumb") return false;
    return terminal;
  };
  return ceruvex::EnvWins(ceruvex::EnvColor, conventions, host_setting);
}

void TakeDecision() {
  const bool terminal = isTerminal();
  g_terminal.store(terminal);
  g_no_color.store(!Decide(terminal));
}

void EnsureInit() { std::call_once(g_init, TakeDecision); }

const RE2& ColorPattern() {
  static const RE2 re("\\x1B\\[([0-9]{1,2}(;[0-9]{1,2})?)?[m|K]");
  return re;
}

}  // namespace

std::string Colorize(std::string_view text, Color color) {
  if (NoColor()) return std::string(text);
  std::string out;
  // The 7 extra bytes are ESC [ (2), m (1) and ESC [ 0 m (4), so the appends need no second
  // allocation.
  out.reserve(text.size() + color.sgr.size() + 7);
  out += "\x1b[";
  out += color.sgr;
  out += 'm';
  out += text;
  out += "\x1b[0m";
  return out;
}

std::string HeaderColor(std::string_view text) { return Colorize(text, kBold); }
std::string CommandColor(std::string_view text) { return Colorize(text, kYellowBold); }
std::string FailureColor(std::string_view text) { return Colorize(text, kRedBold); }
std::string SuccessColor(std::string_view text) { return Colorize(text, kGreenBold); }
std::string EntityNameColor(std::string_view text) { return Colorize(text, kCyanBold); }
std::string PromptColor(std::string_view text) { return Colorize(text, kCyanBold); }
std::string TableContentHeaderColor(std::string_view text) { return Colorize(text, kCyanBold); }
std::string WarningColor(std::string_view text) { return Colorize(text, kMagentaBold); }

std::string Decolorize(std::string_view text) {
  std::string out(text);
  // Text without an ESC byte cannot match the pattern, so it skips the regex.
  if (out.find('\x1b') != std::string::npos) RE2::GlobalReplace(&out, ColorPattern(), "");
  return out;
}

bool isTerminal() { return console::IsTerminal(console::kStdout); }

bool TerminalSupportsColors() {
  EnsureInit();
  return g_terminal.load();
}

bool ColorsEnabled() { return Decide(TerminalSupportsColors()); }

void InitColorSupport() {
  bool first = false;
  // The lambda runs only if nothing has been decided yet; first then keeps the decision from being
  // taken twice in this call.
  std::call_once(g_init, [&] {
    TakeDecision();
    first = true;
  });
  if (!first) TakeDecision();
}

bool NoColor() {
  EnsureInit();
  return g_no_color.load();
}

void SetNoColor(bool off) {
  // Must come before the store, or a later first use would run the decision and overwrite the
  // caller's choice.
  EnsureInit();
  g_no_color.store(off);
}

}  // namespace sdk::terminal
