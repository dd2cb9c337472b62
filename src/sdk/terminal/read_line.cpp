/*
 * Builds one line from single-byte reads, so nothing past the line feed is consumed and a later
 * read starts at the next line.
 */
#include "sdk/terminal/read_line.h"

#include "sdk/terminal/console.h"

namespace sdk::terminal {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  // All-blank text works too: "\t " gives b = e = 2, hence an empty string.
  return s.substr(b, e - b);
}

}  // namespace

bool isConsole(const Reader& in) { return console::IsTerminal(in.Fd()); }

base::Result<std::string> readLine(Reader& in) {
  std::string line;
  for (;;) {
    char c = 0;
    auto n = in.Read(&c, 1);
    if (!n.ok()) return n.error();
    if (*n == 0 || c == '\n') break;
    line += c;
  }
  return Trim(line);
}

base::Result<std::string> readHiddenLine(Reader& in) {
  std::string line;
  for (;;) {
    char c = 0;
    auto n = in.Read(&c, 1);
    if (!n.ok()) {
      if (n.error() == ErrEOF() && !line.empty()) break;
      return n.error();
    }
    if (*n == 0) {
      if (line.empty()) return ErrEOF();
      break;
    }
    if (c == '\n') break;
    // Dropped anywhere in the line, not just before the line feed: "a\rb\r\n" gives "ab".
    if (c != '\r') line += c;
  }
  return line;
}

}  // namespace sdk::terminal
