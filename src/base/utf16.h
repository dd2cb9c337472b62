// Conversion between UTF-8 and UTF-16 for streams that arrive in pieces: a
// console takes and gives UTF-16 while the program's texts are UTF-8, and a
// write or a read may end in the middle of a character.
#pragma once

#include <string>
#include <string_view>

namespace base {

// UTF-8 bytes to UTF-16 code units. A sequence cut short at the end of one
// piece is held back and completed by the next; every byte that does not
// belong to a valid sequence becomes U+FFFD.
class Utf8ToUtf16 {
 public:
  std::u16string Convert(std::string_view piece);
  // What is still held back, as one U+FFFD per byte (the stream ended inside
  // a character); nothing is held afterwards.
  std::u16string Finish();
  bool Pending() const { return !held_.empty(); }

 private:
  std::string held_;
};

// UTF-16 code units to UTF-8 bytes. A high surrogate at the end of one piece
// waits for its low half in the next; an unpaired surrogate becomes U+FFFD.
class Utf16ToUtf8 {
 public:
  std::string Convert(std::u16string_view piece);
  std::string Finish();

 private:
  char16_t high_ = 0;
};

// Whole texts at once, such as a path or an environment variable at a Win32
// call: the same conversions, nothing held back.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// A path as the Win32 file calls take it: UTF-16, with every "/" turned into
// the system's "\\" (the program joins paths with "/"; Windows accepts both,
// but a path shown back by the system is then in one form).
std::u16string ToWindowsPath(std::string_view utf8_path);

}  // namespace base
