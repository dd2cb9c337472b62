// How many terminal columns a text occupies.
//
// Per code point: U+0000 takes 0 columns; other C0/C1 controls and DEL 1;
// combining characters (Markus Kuhn's wcwidth table) 0; East Asian Ambiguous
// characters 2 in East Asian mode; the wide ranges (Hangul Jamo, CJK, Hangul
// syllables, full-width forms, planes 2 and 3) 2; everything else 1.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// Decodes the UTF-8 sequence starting at s[i] and advances i past it. A byte
// that does not start a valid sequence yields U+FFFD and advances i by one.
char32_t DecodeRune(std::string_view s, size_t& i);

// Width of one code point.
int RuneWidth(char32_t r, bool east_asian);

// Width of a UTF-8 text, with East Asian mode given or taken from the process.
size_t StringWidth(std::string_view s, bool east_asian);
size_t StringWidth(std::string_view s);

// East Asian mode of this process, decided once by DetectEastAsianMode.
bool EastAsianMode();

// The system's own rule, applied afresh (display_width_posix.cpp: the locale's
// character type, EastAsianLocale; display_width_windows.cpp: the console's
// output code page, EastAsianCodePage).
bool DetectEastAsianMode();

// The decision rules, as pure functions:
// - from a POSIX locale name (the first non-empty of LC_ALL, LC_CTYPE, LANG):
//   on when the language is Japanese, Korean or Chinese (ja*, ko*, zh*);
bool EastAsianLocale(std::string_view locale);
// - from a Windows console output code page: on for 932, 936, 949, 950, 51932.
bool EastAsianCodePage(unsigned code_page);

}  // namespace base
