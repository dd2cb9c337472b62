/*
 * Turns a command's argument list into flag values and positional arguments. ReorderArgs brings
 * flags to the front first, because Parse stops at the first argument that is not a flag and
 * leaves the rest to Args. Parse files each value under the flag's first name, and the getters
 * resolve whichever alias they are asked for to that same key, so they have values to report only
 * after Parse has run.
 */
#include "base/cli/flag_set.h"

#include "base/cli/exit_error.h"
#include "base/terminal_escape.h"

namespace base::cli {
namespace {

bool StartsWithDash(const std::string& s) { return !s.empty() && s[0] == '-'; }

// A piece of the command line as a parse error repeats it: the messages go
// to the terminal, so control characters are shown, not obeyed.
std::string ShownArg(const std::string& s) { return EscapeForTerminal(s); }

// The boolean spellings flag values accept.
bool ParseBool(const std::string& v, bool& out) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (v == t) return out = true, true;
  }
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (v == f) return out = false, true;
  }
  return false;
}

}  // namespace

std::vector<std::string> ReorderArgs(const std::vector<std::string>& args) {
  std::vector<std::string> flags, nonflags;
  bool read_flag_value = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // Everything from "--" on is copied as it stands: "a -x=1 -- -y" becomes "-x=1 a -- -y".
      nonflags.insert(nonflags.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (read_flag_value && !StartsWithDash(arg)) {
      read_flag_value = false;
      flags.push_back(arg);
      continue;
    }
    read_flag_value = false;
    if (arg != "-" && StartsWithDash(arg)) {
      flags.push_back(arg);
      // Flag kinds are not known here, so a flag without "=" claims the next argument unless that
      // one starts with a dash.
      read_flag_value = arg.find('=') == std::string::npos;
    } else {
      nonflags.push_back(arg);
    }
  }
  flags.insert(flags.end(), nonflags.begin(), nonflags.end());
  return flags;
}

FlagSet::FlagSet(std::vector<Flag> flags) : flags_(std::move(flags)) {}

const Flag* FlagSet::Lookup(const std::string& name) const {
  for (const auto& f : flags_) {
    for (const auto& n : f.Names()) {
      if (n == name) return &f;
    }
  }
  return nullptr;
}

ErrorPtr FlagSet::Parse(const std::vector<std::string>& args) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& s = args[i];
    // An empty argument or a lone "-" counts as positional and ends the flags.
    if (s.size() < 2 || s[0] != '-') break;
    size_t minuses = 1;
    if (s[1] == '-') {
      ++minuses;
      if (s.size() == 2) {  // "--" ends the flags and is dropped
        ++i;
        break;
      }
    }
    std::string name = s.substr(minuses);
    // Refuses "---x", "--=v" and "-=v", which leave no usable name.
    if (name.empty() || name[0] == '-' || name[0] == '=')
      return Make<ParseError>("bad flag syntax: " + ShownArg(s));
    bool has_value = false;
    std::string value;
    // Only the first "=" splits: "--filter=a=b" gives the name "filter" and the value "a=b".
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    const Flag* flag = Lookup(name);
    if (flag == nullptr) return Make<UnknownFlagError>(name, "flag provided but not defined: -" + ShownArg(name));
    const std::string canonical = flag->Names().front();
    if (flag->kind == FlagKind::Bool) {
      bool b = true;
      if (has_value && !ParseBool(value, b)) {
        return Make<ParseError>("invalid boolean value \"" + ShownArg(value) + "\" for -" + ShownArg(name) +
                                ": parse error");
      }
      // Accepted spellings collapse into one here, since Bool compares with "true" alone.
      value = b ? "true" : "false";
    } else if (!has_value) {
      if (i + 1 >= args.size()) return Make<ParseError>("flag needs an argument: -" + ShownArg(name));
      // Taken even when it starts with a dash; ++i keeps the loop from reading the value as a
      // flag.
      value = args[++i];
    }
    // A repeated flag overwrites its earlier value, so the last one wins.
    values_[canonical] = value;
    auto& used = given_[canonical];
    bool seen = false;
    // Each name is noted once: repeating one name is no clash, but two aliases of a flag leave two
    // entries for the check after the loop.
    for (const auto& u : used) seen = seen || u == name;
    if (!seen) used.push_back(name);
  }
  args_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  for (const auto& [canonical, used] : given_) {
    if (used.size() > 1) {
      return Make<ParseError>("Cannot use two forms of the same flag: " + used[0] + " " + used[1]);
    }
  }
  return nullptr;
}

std::string FlagSet::String(const std::string& name) const {
  const Flag* f = Lookup(name);
  if (f == nullptr) return "";
  auto it = values_.find(f->Names().front());
  return it == values_.end() ? "" : it->second;
}

bool FlagSet::Bool(const std::string& name) const { return String(name) == "true"; }

bool FlagSet::IsSet(const std::string& name) const {
  const Flag* f = Lookup(name);
  return f != nullptr && values_.count(f->Names().front()) > 0;
}

}  // namespace base::cli
