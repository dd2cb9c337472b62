/*
 * Renders typed arguments as text, either through a format string or by plain concatenation.
 * Format scans for directives, collects each into a Directive, lets Convert choose the text for
 * the verb and value kind, and has Pad bring it to the requested width. ToText is the common
 * fallback: Convert, the Concat functions and the inline error notes all use it. Problems with a
 * directive become part of the output, so callers get a string and no error to check.
 */
#include "base/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/display_width.h"

namespace base {
namespace {

// Merges several lambdas into one callable by inheriting their call operators, so that std::visit
// picks the lambda matching the type a variant holds.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Deduces the bases from the lambdas passed in, whose types have no names to write out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Writes exactly the given number of digits, highest first and zero-filled: the value 7 with 2
// digits gives "07".
void AppendHex(std::string& out, uint32_t v, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int k = digits - 1; k >= 0; --k) out += kHex[(v >> (4 * k)) & 0xF];
}

// Characters shown as escapes by Quote besides the controls: non-ASCII
// spaces, line and paragraph separators, format characters (bidirectional
// overrides among them), private use and non-characters. Unassigned code
// points are not tracked and pass through.
bool IsPrintable(char32_t r) {
  if (r < 0x20 || r == 0x7F) return false;
  if (r < 0x7F) return true;
  if (r <= 0xA0 || r == 0xAD) return false;
  struct Range {
    char32_t first, last;
  };
  // Must stay sorted and free of overlaps: the loop below stops at the first range that begins
  // after r.
  static constexpr Range kHidden[] = {
      {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x08E2, 0x08E2},
      {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},
      {0x2066, 0x206F},   {0x3000, 0x3000},   {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x13438},
      {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
  };
  for (const auto& rg : kHidden) {
    // The last two code points of each plane are non-characters; U+1FFFE and U+1FFFF both give
    // 0xFFFE under this mask.
    if (r < rg.first) return (r & 0xFFFE) != 0xFFFE;
    if (r <= rg.last) return false;
  }
  return (r & 0xFFFE) != 0xFFFE;
}

// Shortest text that reads back as d: plain decimals for exponents from -4
// to 5, otherwise d.ddde±XX.
std::string DoubleText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
  char buf[64];
  // The scientific form is made first because its exponent decides the layout: 1234.5 gives
  // "1.2345e+03", exponent 3, and is then written as "1234.5", while 1000000 stays "1e+06".
  auto sci = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(sci.ptr - buf));
  const size_t e = s.find('e');
  int exp = 0;
  // from_chars accepts a minus sign but no plus, so a "+" is stepped over.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
  if (exp < -4 || exp >= 6) return std::string(s);
  auto fixed = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  return std::string(buf, fixed.ptr);
}

std::string FixedText(double d, int precision) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, "%.*f", precision, d);
  if (n >= 0 && static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  // The first snprintf reported the full length, so the second pass gets a buffer of that size
  // plus the terminator, which resize then cuts off.
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", precision, d);
  big.resize(static_cast<size_t>(n));
  return big;
}

std::string ListText(const std::vector<std::string>& l, bool quoted) {
  std::string out = "[";
  for (size_t k = 0; k < l.size(); ++k) {
    if (k) out += ' ';
    out += quoted ? Quote(l[k]) : l[k];
  }
  out += ']';
  return out;
}

struct Directive {
  bool minus = false;
  size_t width = 0;
  // -1 means no precision was written; "%.f" sets 0 instead, because a dot without digits counts
  // as zero.
  int precision = -1;
  char verb = 0;
};

std::string BadVerb(char verb, const Arg& a) {
  return std::string("%!") + verb + "(" + a.TypeName() + "=" + ToText(a) + ")";
}

// Chooses the text by verb and held kind; a pair that does not fit goes to BadVerb, which names
// the type and shows the value. Only 'f' looks at the precision, and width is left to Pad.
std::string Convert(const Directive& sp, const Arg& a) {
  const auto& v = a.value();
  switch (sp.verb) {
    case 'v':
      return ToText(a);
    case 'T':
      return a.TypeName();
    case 's':
      if (std::holds_alternative<std::string>(v) || std::holds_alternative<ErrorPtr>(v) ||
          std::holds_alternative<std::vector<std::string>>(v)) {
        return ToText(a);
      }
      return BadVerb(sp.verb, a);
    case 'q':
      if (const auto* s = std::get_if<std::string>(&v)) return Quote(*s);
      // A null error has an empty message, so %q shows "" where %s and %v show <nil>.
      if (const auto* e = std::get_if<ErrorPtr>(&v)) return Quote(MessageOf(*e));
      if (const auto* l = std::get_if<std::vector<std::string>>(&v)) return ListText(*l, true);
      return BadVerb(sp.verb, a);
    case 'd':
      if (std::holds_alternative<int64_t>(v) || std::holds_alternative<uint64_t>(v)) return ToText(a);
      return BadVerb(sp.verb, a);
    case 'f':
      if (const auto* d = std::get_if<double>(&v)) return FixedText(*d, sp.precision < 0 ? 6 : sp.precision);
      return BadVerb(sp.verb, a);
    default:
      return BadVerb(sp.verb, a);
  }
}

void Pad(std::string& out, std::string text, const Directive& sp) {
  // Measures terminal columns, not bytes, so that wide characters line up: a CJK character takes
  // 2, and "%4s" adds two blanks. The fixed false keeps the result independent of the process's
  // East Asian mode.
  const size_t w = StringWidth(text, false);
  if (w >= sp.width) {
    out += text;
  } else if (sp.minus) {
    out += text;
    out.append(sp.width - w, ' ');
  } else {
    out.append(sp.width - w, ' ');
    out += text;
  }
}

}  // namespace

std::string Arg::TypeName() const {
  if (!type_.empty()) return type_;
  return std::visit(Overloaded{
                        [](const std::string&) { return "string"; },
                        [](int64_t) { return "int64"; },
                        [](uint64_t) { return "uint64"; },
                        [](double) { return "float64"; },
                        [](bool) { return "bool"; },
                        [](const ErrorPtr&) { return "error"; },
                        [](const std::vector<std::string>&) { return "[]string"; },
                    },
                    v_);
}

std::string ToText(const Arg& a) {
  return std::visit(Overloaded{
                        [](const std::string& s) { return s; },
                        [](int64_t i) { return std::to_string(i); },
                        [](uint64_t u) { return std::to_string(u); },
                        [](double d) { return DoubleText(d); },
                        [](bool b) { return std::string(b ? "true" : "false"); },
                        [](const ErrorPtr& e) { return e ? e->Message() : std::string("<nil>"); },
                        [](const std::vector<std::string>& l) { return ListText(l, false); },
                    },
                    a.value());
}

std::string Format(std::string_view format, ArgSpan args) {
  std::string out;
  // A rough guess that saves reallocations; the string still grows when it falls short.
  out.reserve(format.size() + 16 * args.size());
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    const size_t pct = format.find('%', i);
    if (pct == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, pct - i));
    i = pct + 1;
    Directive sp;
    // Of these flags only "-" has an effect; the others are read past so that the width after them
    // is found.
    while (i < format.size() && (format[i] == '-' || format[i] == '+' || format[i] == ' ' ||
                                 format[i] == '#' || format[i] == '0')) {
      sp.minus = sp.minus || format[i] == '-';
      ++i;
    }
    // The limit is tested before each digit is added, so the width cannot exceed 9999 and cannot
    // overflow.
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && sp.width < 1000) {
      sp.width = sp.width * 10 + static_cast<size_t>(format[i] - '0');
      ++i;
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      sp.precision = 0;
      // Bounded in the same way, to at most 999.
      while (i < format.size() && format[i] >= '0' && format[i] <= '9' && sp.precision < 100) {
        sp.precision = sp.precision * 10 + (format[i] - '0');
        ++i;
      }
    }
    // The format ended inside a directive: "100%" gives "100%!(NOVERB)".
    if (i >= format.size()) {
      out += "%!(NOVERB)";
      break;
    }
    sp.verb = format[i++];
    // Takes no argument, so next stays where it is.
    if (sp.verb == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size()) {
      out += std::string("%!") + sp.verb + "(MISSING)";
      continue;
    }
    Pad(out, Convert(sp, args[next++]), sp);
  }
  // Arguments no directive used are listed at the end, which makes a format with too few
  // directives visible.
  if (next < args.size()) {
    out += "%!(EXTRA ";
    for (size_t k = next; k < args.size(); ++k) {
      if (k > next) out += ", ";
      out += args[k].TypeName() + "=" + ToText(args[k]);
    }
    out += ')';
  }
  return out;
}

std::string Concat(ArgSpan args) {
  std::string out;
  for (size_t k = 0; k < args.size(); ++k) {
    // "a", 1, 2 gives "a1 2": the text suppresses the blank beside it, the two numbers get one.
    if (k > 0 && !args[k - 1].IsText() && !args[k].IsText()) out += ' ';
    out += ToText(args[k]);
  }
  return out;
}

std::string ConcatLine(ArgSpan args) {
  std::string out;
  for (size_t k = 0; k < args.size(); ++k) {
    if (k > 0) out += ' ';
    out += ToText(args[k]);
  }
  out += '\n';
  return out;
}

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    const char32_t r = DecodeRune(s, i);
    // A U+FFFD really present in the text takes three bytes; an advance of one marks a byte that
    // could not be decoded, which is shown by its own value.
    if (r == 0xFFFD && i - start == 1 && static_cast<unsigned char>(s[start]) >= 0x80) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(s[start]), 2);
      continue;
    }
    switch (r) {
      // continue moves on to the next character of the while loop; only the default case reaches
      // the tests below the switch.
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
      default: break;
    }
    if (IsPrintable(r)) {
      // Copies the source bytes, so printable text needs no re-encoding.
      out.append(s.substr(start, i - start));
    } else if (r < 0x80) {
      out += "\\x";
      AppendHex(out, r, 2);
    } else if (r < 0x10000) {
      out += "\\u";
      AppendHex(out, r, 4);
    } else {
      out += "\\U";
      AppendHex(out, r, 8);
    }
  }
  out += '"';
  return out;
}

}  // namespace base
