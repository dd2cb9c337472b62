/*
 * Writes a question, reads an answer and stores it through the destination pointer, looping until
 * an answer is valid, a read fails or, under NoLoop, an answer is invalid. Resolve picks the
 * single-value or the numbered flow; both share read for the input and sayFailure for the
 * complaint. The parsers return the shared input errors, and resolveSingle compares against those
 * instances to choose its message. An empty answer that is not required succeeds and leaves the
 * destination as it was, which is how a default is kept.
 */
#include "sdk/terminal/prompt.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "base/ascii.h"
#include "base/format.h"
#include "sdk/i18n/i18n.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/input_errors.h"
#include "sdk/terminal/read_line.h"

namespace sdk::terminal {
namespace {

using sdk::i18n::T;

// Merges several lambdas into one visitor for std::visit. Where a handler with an exact type and a
// generic auto one both match, the exact one wins, so the generic handler serves as the fallback.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Case is ignored, so "YES" passes, but blanks are not trimmed here and "true" or "1" is refused.
base::Result<bool> ParseBool(const std::string& s) {
  const std::string v = base::AsciiLower(s);
  if (v == "y" || v == "yes") return true;
  if (v == "n" || v == "no") return false;
  return ErrInputNotBool();
}

base::Result<int64_t> ParseInt(const std::string& s) {
  std::string_view v = s;
  // std::from_chars takes a leading minus but no plus, so a plus is dropped first: "+5" gives 5.
  if (!v.empty() && v[0] == '+') v.remove_prefix(1);
  if (v.empty() || v[0] == '+') return ErrInputNotNumber();
  int64_t out = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), out, 10);
  // The parse must reach the end of the text: "12a" stops at the a and is refused. A number beyond
  // 64 bits sets the error code instead of wrapping.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return ErrInputNotNumber();
  return out;
}

base::Result<uint64_t> ParseUint(const std::string& s) {
  // Either sign is refused, so "+1" fails here although ParseInt accepts it.
  if (s.empty() || s[0] == '-' || s[0] == '+') return ErrInputNotNumber();
  uint64_t out = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, 10);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return ErrInputNotNumber();
  return out;
}

base::Result<double> ParseFloat(const std::string& s) {
  std::string_view v = s;
  if (!v.empty() && v[0] == '+') v.remove_prefix(1);
  if (v.empty() || v[0] == '+') return ErrInputNotFloatNumber();
  double out = 0;
  // The general format takes "1.5" as well as "2e3", and also "inf" and "nan". The parse ignores
  // the locale, so the decimal mark is a dot.
  auto r = std::from_chars(v.data(), v.data() + v.size(), out, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return ErrInputNotFloatNumber();
  return out;
}

// Parses answer by the destination's kind and stores it.
base::ErrorPtr resolveValue(const std::string& answer, const Destination& dest) {
  // Writes only after a successful parse, so an invalid answer leaves the current value in place
  // for the next round.
  auto store = [&](auto parsed, auto* target) -> base::ErrorPtr {
    if (!parsed.ok()) return parsed.error();
    *target = static_cast<std::remove_pointer_t<decltype(target)>>(*parsed);
    return nullptr;
  };
  return std::visit(
      Overloaded{
          [&](bool* p) { return store(ParseBool(answer), p); },
          [&](std::string* p) -> base::ErrorPtr {
            *p = answer;
            return nullptr;
          },
          [&](float* p) -> base::ErrorPtr {
            auto v = ParseFloat(answer);
            if (!v.ok()) return v.error();
            // A finite number beyond float's range would silently become infinite.
            if (std::isfinite(*v) && std::fabs(*v) > std::numeric_limits<float>::max()) {
              return ErrInputNotFloatNumber();
            }
            *p = static_cast<float>(*v);
            return nullptr;
          },
          [&](double* p) { return store(ParseFloat(answer), p); },
          [&](Value* p) -> base::ErrorPtr {
            // The kind held now chooses the parser and is kept: a slot holding the int64_t 3
            // refuses "4.5" rather than turning into a double.
            return std::visit(Overloaded{
                                  [&](std::monostate) -> base::ErrorPtr {
                                    // checkDestination turns an empty slot away before the
                                    // question is shown, so this is a backstop.
                                    return base::MakeError("Unable to set value of unknown type 'invalid'");
                                  },
                                  [&](bool) -> base::ErrorPtr {
                                    auto v = ParseBool(answer);
                                    if (v.ok()) *p = *v;
                                    // Returned on success too, so this relies on error() being
                                    // null for an ok result.
                                    return v.error();
                                  },
                                  [&](int64_t) -> base::ErrorPtr {
                                    auto v = ParseInt(answer);
                                    if (v.ok()) *p = *v;
                                    return v.error();
                                  },
                                  [&](uint64_t) -> base::ErrorPtr {
                                    auto v = ParseUint(answer);
                                    if (v.ok()) *p = *v;
                                    return v.error();
                                  },
                                  [&](double) -> base::ErrorPtr {
                                    auto v = ParseFloat(answer);
                                    if (v.ok()) *p = *v;
                                    return v.error();
                                  },
                                  [&](const std::string&) -> base::ErrorPtr {
                                    *p = answer;
                                    return nullptr;
                                  },
                              },
                              *p);
          },
          [&](auto* p) -> base::ErrorPtr {
            // Parsed in 64 bits; a number the destination cannot hold is refused
            // rather than cut down to its low bits.
            using I = std::remove_pointer_t<decltype(p)>;
            // The signedness of the destination picks the parser, so an unsigned one refuses "-1"
            // while parsing, before the range test.
            auto v = [&] {
              if constexpr (std::is_signed_v<I>) {
                return ParseInt(answer);
              } else {
                return ParseUint(answer);
              }
            }();
            if (!v.ok()) return v.error();
            // For an int8_t, "200" parses well but lies outside -128 to 127, and the user gets the
            // not-a-number message.
            if (!std::in_range<I>(*v)) return ErrInputNotNumber();
            *p = static_cast<I>(*v);
            return nullptr;
          },
      },
      dest);
}

bool IsNull(const Destination& dest) {
  return std::visit([](auto* p) { return p == nullptr; }, dest);
}

std::string TypeName(const Destination& dest) {
  // Must follow the order of the alternatives in Destination, because index() selects the name.
  // The assertion below catches a difference in length, not in order.
  static constexpr const char* kNames[] = {"*bool",   "*int8",    "*int16",   "*int32",  "*int64",
                                           "*uint8",  "*uint16",  "*uint32",  "*uint64", "*float32",
                                           "*float64", "*string", "*Value"};
  static_assert(std::size(kNames) == std::variant_size_v<Destination>);
  return kNames[dest.index()];
}

// The destination's current value in its natural text form.
std::string CurrentText(const Destination& dest) {
  // Dereferences the pointer unchecked, so checkDestination must have passed first.
  return std::visit(Overloaded{
                        [](bool* p) { return base::ToText(*p); },
                        [](std::string* p) { return *p; },
                        [](float* p) { return base::ToText(static_cast<double>(*p)); },
                        [](double* p) { return base::ToText(*p); },
                        [](Value* p) {
                          return std::visit(Overloaded{
                                                [](std::monostate) { return std::string(); },
                                                [](const auto& v) { return base::ToText(v); },
                                            },
                                            *p);
                        },
                        [](auto* p) { return base::ToText(*p); },
                    },
                    dest);
}

// A check of the destination before anything is shown; the error text or empty.
std::string checkDestination(const Destination& dest) {
  // The null test has to come first, since the next test dereferences the Value pointer.
  if (IsNull(dest)) return "invalid destination: nil";
  if (auto* const* v = std::get_if<Value*>(&dest); v && std::holds_alternative<std::monostate>(**v)) {
    return "invalid destination: pointer to an interface of an unknown type invalid";
  }
  return "";
}

// Covers a plain bool and a Value slot holding one, so both get the y/n form of the question.
bool HoldsBool(const Destination& dest) {
  if (std::holds_alternative<bool*>(dest)) return true;
  if (auto* const* v = std::get_if<Value*>(&dest)) return std::holds_alternative<bool>(**v);
  return false;
}

// Call only after HoldsBool returned true; for another kind of destination std::get throws.
bool CurrentBool(const Destination& dest) {
  if (auto* const* b = std::get_if<bool*>(&dest)) return **b;
  return std::get<bool>(*std::get<Value*>(dest));
}

// Keeps the cause only as text in a new error, so callers cannot recognise the original by
// identity.
base::ErrorPtr ReadFailure(const base::ErrorPtr& err) {
  return base::MakeError(T("Could not read from input: ") + base::MessageOf(err));
}

}  // namespace

// The reader and writer are borrowed, not owned, and must outlive the prompt.
Prompt::Prompt(std::string message, std::vector<std::string> choices, PromptOptions options, Reader& reader,
               Writer& writer)
    : message_(std::move(message)),
      choices_(std::move(choices)),
      options_(std::move(options)),
      reader_(&reader),
      writer_(&writer) {}

base::ErrorPtr Prompt::Resolve(Destination dest) {
  return choices_.empty() ? resolveSingle(dest) : resolveChoice(dest);
}

// The capital letter marks what an empty answer keeps: "Delete?" with true gives "Delete? [Y/n]",
// with false "Delete? [y/N]". A number 5 gives "Port (5)". With Required no default is shown,
// because an empty answer would be refused.
std::string Prompt::singlePrompt(const Destination& dest) const {
  if (options_.HideDefault) return message_;
  if (HoldsBool(dest)) {
    if (options_.Required) return message_ + " [y/n]";
    return message_ + (CurrentBool(dest) ? " [Y/n]" : " [y/N]");
  }
  if (options_.Required) return message_;
  return message_ + " (" + CurrentText(dest) + ")";
}

base::Result<std::string> Prompt::read(const std::string& text) {
  writer_->Write(text + PromptColor(">") + " ");
  const bool console = isConsole(*reader_);
  if (options_.HideInput) {
    auto answer = console ? readPassword(*reader_) : readLine(*reader_);
    // Ends the line of the question without repeating the hidden answer.
    writer_->Write("\n");
    return answer;
  }
  auto answer = readLine(*reader_);
  // Input that does not come from a console is not echoed, so the answer is written after the
  // question to keep the output readable; a failed read adds just the line break.
  if (!console) writer_->Write((answer.ok() ? *answer : std::string()) + "\n");
  return answer;
}

void Prompt::sayFailure(const std::string& line) { writer_->Write(FailureColor(line) + "\n"); }

base::ErrorPtr Prompt::resolveSingle(const Destination& dest) {
  // Checked once before the loop, as no answer could repair the destination and singlePrompt may
  // dereference it.
  if (const std::string check = checkDestination(dest); !check.empty()) {
    return base::MakeError(base::Sprintf("%s (%v)", message_, check));
  }
  const std::string text = singlePrompt(dest);
  for (;;) {
    auto answer = read(text);
    if (!answer.ok()) return ReadFailure(answer.error());
    base::ErrorPtr err;
    if (!answer->empty()) {
      // Validation sees the raw text and runs before the store, so a rejected answer does not
      // reach the destination.
      err = options_.ValidateFunc ? options_.ValidateFunc(*answer) : nullptr;
      if (!err) err = resolveValue(*answer, dest);
    } else if (options_.Required) {
      err = ErrInputEmpty();
    }
    if (!err) return nullptr;
    // The caller gets the error itself and can compare it by identity; no complaint is printed.
    if (options_.NoLoop) return err;
    // Compared by identity, so an error from ValidateFunc is shown with its own text unless it is
    // one of these shared instances.
    if (err == ErrInputEmpty()) {
      sayFailure(T("Please enter value."));
    } else if (err == ErrInputNotNumber()) {
      sayFailure(T("Please enter a valid number."));
    } else if (err == ErrInputNotFloatNumber()) {
      sayFailure(T("Please enter a valid floating number."));
    } else if (err == ErrInputNotBool()) {
      sayFailure(T("Please enter 'y', 'n', 'yes' or 'no'."));
    } else {
      sayFailure(err->Message());
    }
  }
}

base::ErrorPtr Prompt::resolveChoice(const Destination& dest) {
  // Only a string will do, because the text of the choice is stored, not its number.
  auto* const* target = std::get_if<std::string*>(&dest);
  if (!target) return base::MakeError(base::Sprintf("%s (unsupported destination type: %s)", message_, TypeName(dest)));
  if (!*target) return base::MakeError(base::Sprintf("%s (%v)", message_, "invalid destination: nil"));
  std::string& value = **target;

  std::string text = message_;
  for (size_t k = 0; k < choices_.size(); ++k) text += base::Sprintf("\n%d. %s", k + 1, choices_[k]);
  text += T("\nEnter a number");
  if (!options_.HideDefault && !options_.Required) {
    size_t current = 0;
    for (size_t k = 0; k < choices_.size(); ++k) {
      // There is no break, so among equal choices the last one counts: with a, b, a and the value
      // a, the number shown is 3.
      if (choices_[k] == value) current = k + 1;
    }
    // Zero means the current value is not among the choices, which shows as empty brackets.
    text += current ? base::Sprintf(" (%d)", current) : std::string(" ()");
  }

  for (;;) {
    auto answer = read(text);
    if (!answer.ok()) return ReadFailure(answer.error());
    base::ErrorPtr err;
    if (!answer->empty()) {
      auto n = ParseInt(*answer);
      if (!n.ok()) {
        err = n.error();
      } else if (*n < 1 || static_cast<uint64_t>(*n) > choices_.size()) {
        err = ErrInputOutOfRange();
      } else {
        // The range test leaves 1 to the number of choices: with three of them "3" picks index 2,
        // while "0" and "4" do not get here.
        value = choices_[static_cast<size_t>(*n - 1)];
      }
    } else if (options_.Required) {
      err = ErrInputEmpty();
    }
    if (!err) return nullptr;
    if (options_.NoLoop) return err;
    // One message serves an empty, a non-numeric and an out-of-range answer alike.
    sayFailure(T("Please enter a number between 1 to {{.Count}}.", {{"Count", std::to_string(choices_.size())}}));
  }
}

// Null options mean the defaults; otherwise they are copied, so the caller's struct need not
// outlive the call.
Prompt NewPrompt(std::string message, const PromptOptions* options) {
  return Prompt(std::move(message), {}, options ? *options : PromptOptions{}, Stdin(), Output());
}

// With an empty list of choices, Resolve falls back to the single-value flow.
Prompt NewChoicesPrompt(std::string message, std::vector<std::string> choices, const PromptOptions* options) {
  return Prompt(std::move(message), std::move(choices), options ? *options : PromptOptions{}, Stdin(), Output());
}

}  // namespace sdk::terminal
