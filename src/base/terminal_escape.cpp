#include "base/terminal_escape.h"

#include "base/utf8.h"
#include "base/word_scan.h"

namespace base {
namespace {

const char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

bool Plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// The marks, embeddings, overrides and isolates of the bidirectional
// algorithm: invisible, yet they reorder how the rest of the line reads.
bool BidiControl(char32_t cp) {
  return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// "\u" and four lower-case hex digits.
void AppendCodePoint(std::string& out, char32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // The run of bytes that stay as they are, copied in one piece: printable
    // ASCII eight bytes at a time, then byte by byte from the first other
    // byte (a line feed among them).
    size_t end = i;
    while (end < text.size()) {
      if (text.size() - end >= 8) {
        const uint64_t other = word::NotPrintableAscii(word::Load(text.data() + end));
        if (other == 0) {
          end += 8;
          continue;
        }
        end += word::FirstFlagged(other);
      }
      const auto c = static_cast<unsigned char>(text[end]);
      if (!Plain(c) && c != '\n') break;
      ++end;
    }
    if (end != i) {
      out.append(text.data() + i, end - i);
      i = end;
      if (i == text.size()) break;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {  // C0 control or DEL
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t len = Utf8Sequence(text, i, cp);
    if (len == 0) {
      out += kReplacement;
      ++i;
    } else if (cp <= 0x9F || BidiControl(cp)) {  // C1 control or bidirectional control
      AppendCodePoint(out, cp);
      i += len;
    } else {
      out.append(text.data() + i, len);
      i += len;
    }
  }
  return out;
}

}  // namespace base
