// Text from outside the program (a service's names, statuses, error
// messages) made safe to write to a terminal: nothing in it can move the
// cursor, clear the screen, set the window title or ring the bell.
//
// The visible forms:
// - C0 controls other than the line feed (U+0000-U+001F, tab and carriage
//   return included) and DEL (U+007F): "\x" and two lower-case hex digits,
//   e.g. ESC is \x1b, BEL \x07, CR \x0d, TAB \x09;
// - C1 controls (U+0080-U+009F, UTF-8 C2 80 to C2 9F): "\u" and four
//   lower-case hex digits, e.g. the single-character CSI U+009B is \u009b;
// - the invisible format characters, in the same form: the bidirectional
//   controls U+061C, U+200E, U+200F, U+202A-U+202E and U+2066-U+2069
//   (marks, embeddings, overrides, isolates), which would reorder how the
//   line reads, e.g. the right-to-left override U+202E is \u202e; the
//   zero-width characters U+200B-U+200D, U+2060-U+2064 and U+FEFF, the soft
//   hyphen U+00AD and U+180E, which make two names that look the same
//   differ; and the tag characters U+E0000-U+E007F, which carry hidden text,
//   as "\U" and eight lower-case hex digits, e.g. \U000e0041;
// - every byte that is not part of a valid UTF-8 sequence (stray
//   continuation bytes, truncated or overlong sequences, surrogates, code
//   points above U+10FFFF): U+FFFD, one per byte.
// The line feed stays, so multi-line values keep their lines. Everything else,
// the backslash included, is copied unchanged: the result is for reading, not
// for decoding back. All visible forms are ASCII or U+FFFD, one column per
// character, so the display width of the result is what a terminal shows.
#pragma once

#include <string>
#include <string_view>

namespace base {

std::string EscapeForTerminal(std::string_view text);

}  // namespace base
