#include "base/terminal_escape.h"

#include "base/utf8.h"
#include "base/word_scan.h"

namespace base {
namespace {

const char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

bool Plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// Invisible format characters: the marks, embeddings, overrides and
// isolates of the bidirectional algorithm, which reorder how the rest of the
// line reads (the Arabic letter mark U+061C among them); the zero-width
// space, non-joiner and joiner, the word joiner and the invisible operators,
// the byte order mark (zero-width no-break space), the soft hyphen and the
// Mongolian vowel separator, which make two texts that look the same differ;
// and the tag characters, which carry hidden text.
bool InvisibleFormat(char32_t cp) {
  return cp == 0x00AD || cp == 0x061C || cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) ||
         cp == 0xFEFF || (cp >= 0xE0000 && cp <= 0xE007F);
}

// "\u" and four lower-case hex digits, or beyond U+FFFF "\U" and eight.
void AppendCodePoint(std::string& out, char32_t cp) {
  const int digits = cp > 0xFFFF ? 8 : 4;
  out += digits == 8 ? "\\U" : "\\u";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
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
    } else if (cp <= 0x9F || InvisibleFormat(cp)) {  // C1 control or invisible format character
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
