/*
 * Converts between UTF-8 and UTF-16 piece by piece, carrying an unfinished character from one
 * Convert call to the next in held_ or high_. Invalid input becomes U+FFFD and never stops a
 * conversion. Finish must follow the last piece, or an unfinished character at the end is lost;
 * ToUtf16 and ToUtf8 make both calls for whole texts.
 */
#include "base/utf16.h"

#include "base/utf8.h"

namespace base {
namespace {

constexpr char32_t kReplacementCodePoint = 0xFFFD;

// Above U+FFFF the 20 bits left after the subtraction are split in two: U+1F600 leaves 0xF600,
// giving 0xD83D and 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
    return;
  }
  cp -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (cp >> 10));
  out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

// The length of the sequence a lead byte starts, 0 for a byte that starts none.
size_t LeadLength(unsigned char b) {
  if (b < 0x80) return 1;
  // 0xC0 and 0xC1 could start only overlong forms, and bytes from 0xF5 only values past U+10FFFF,
  // so none of them is worth holding back.
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Whether s[i..] is the start of a multi-byte sequence that the next piece
// may complete: a lead byte followed only by continuation bytes, fewer than
// the sequence needs.
bool CutShort(std::string_view s, size_t i) {
  const size_t len = LeadLength(static_cast<unsigned char>(s[i]));
  const size_t have = s.size() - i;
  if (len < 2 || have >= len) return false;
  for (size_t k = i + 1; k < s.size(); ++k) {
    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

std::u16string Utf8ToUtf16::Convert(std::string_view piece) {
  std::string joined;
  std::string_view s = piece;
  if (!held_.empty()) {
    // joined must outlive the loop, because s views it.
    joined = std::move(held_) + std::string(piece);
    held_.clear();
    s = joined;
  }
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t len = Utf8Sequence(s, i, cp);
    if (len > 0) {
      AppendUtf16(out, cp);
      i += len;
    } else if (CutShort(s, i)) {
      // At most three bytes are held, since CutShort wants fewer than the sequence needs.
      held_.assign(s.substr(i));
      break;
    } else {
      out += static_cast<char16_t>(kReplacementCodePoint);
      // Moves one byte only, so that a valid character right after a bad lead byte is still read.
      ++i;
    }
  }
  return out;
}

std::u16string Utf8ToUtf16::Finish() {
  std::u16string out(held_.size(), static_cast<char16_t>(kReplacementCodePoint));
  held_.clear();
  return out;
}

std::string Utf16ToUtf8::Convert(std::u16string_view piece) {
  std::string out;
  out.reserve(piece.size());
  for (const char16_t u : piece) {
    if (high_ != 0) {
      const char16_t high = high_;
      // Cleared before u is examined, so the held half is used once, either in a pair or as one
      // U+FFFD.
      high_ = 0;
      if (u >= 0xDC00 && u <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (u - 0xDC00));
        continue;
      }
      // Then u is handled in its own right below; it may be another high surrogate.
      AppendUtf8(out, kReplacementCodePoint);
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      high_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacementCodePoint);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string Utf16ToUtf8::Finish() {
  std::string out;
  if (high_ != 0) AppendUtf8(out, kReplacementCodePoint);
  high_ = 0;
  return out;
}

std::u16string ToUtf16(std::string_view utf8) {
  Utf8ToUtf16 convert;
  std::u16string out = convert.Convert(utf8);
  return out + convert.Finish();
}

std::string ToUtf8(std::u16string_view utf16) {
  Utf16ToUtf8 convert;
  std::string out = convert.Convert(utf16);
  return out + convert.Finish();
}

std::u16string ToWindowsPath(std::string_view utf8_path) {
  std::u16string out = ToUtf16(utf8_path);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

}  // namespace base
