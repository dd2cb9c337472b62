/*
 * Maps letters to lower case by ranges and offsets, one code point at a time, without locale data.
 * EqualFold decodes both texts in step and compares folded runes, building no copies. ToLower uses
 * LowerRune alone, so the special cases in FoldRune, such as the Kelvin sign, compare equal to
 * their plain letter but come out of ToLower unchanged.
 */
#include "sdk/configuration/core_config/name_fold.h"

#include "base/display_width.h"
#include "base/utf8.h"

namespace sdk::core_config {
namespace {

bool Between(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

char32_t LowerRune(char32_t c) {
  if (Between(c, 'A', 'Z')) return c + 0x20;
  if (c < 0xC0) return c;
  if (Between(c, 0xC0, 0xDE) && c != 0xD7) return c + 0x20;
  // Has to precede the next test: 0x130 is even and would otherwise become 0x131, the dotless i.
  if (c == 0x130) return 'i';
  // Capitals are even here and odd in the ranges of the next line: 0x100 gives 0x101, while 0x139
  // gives 0x13A.
  if (Between(c, 0x100, 0x137) || Between(c, 0x14A, 0x177)) return (c % 2 == 0) ? c + 1 : c;
  if (Between(c, 0x139, 0x148) || Between(c, 0x179, 0x17E)) return (c % 2 == 1) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c == 0x386) return 0x3AC;
  if (Between(c, 0x388, 0x38A)) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (Between(c, 0x38E, 0x38F)) return c + 63;
  if (Between(c, 0x391, 0x3AB) && c != 0x3A2) return c + 0x20;
  if (Between(c, 0x400, 0x40F)) return c + 0x50;
  if (Between(c, 0x410, 0x42F)) return c + 0x20;
  if (Between(c, 0x460, 0x481) || Between(c, 0x48A, 0x4BF)) return (c % 2 == 0) ? c + 1 : c;
  if (Between(c, 0x531, 0x556)) return c + 0x30;
  if (Between(c, 0xFF21, 0xFF3A)) return c + 0x20;
  return c;
}

// Lower case plus the letters whose case orbit has more than two members.
char32_t FoldRune(char32_t c) {
  switch (c) {
    case 0x17F: return 's';    // long s
    case 0x212A: return 'k';   // Kelvin sign
    case 0x212B: return 0xE5;  // Angstrom sign
    case 0x3C2: return 0x3C3;  // final sigma
    case 0x1E9E: return 0xDF;  // capital sharp s
    default: return LowerRune(c);
  }
}

}  // namespace

bool EqualFold(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldRune(base::DecodeRune(a, i)) != FoldRune(base::DecodeRune(b, j))) return false;
  }
  // Both texts must be used up, so a mere prefix is unequal.
  return i == a.size() && j == b.size();
}

std::string ToLower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) base::AppendUtf8(out, LowerRune(base::DecodeRune(s, i)));
  return out;
}

}  // namespace sdk::core_config
