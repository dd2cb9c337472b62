// The colour sequences a program writes (ECMA-48 Select Graphic Rendition,
// ESC [ params m) turned into the character attributes of a console that
// does not interpret them itself: text runs to write as they are, and the
// attribute values to set between them.
//
// Attributes use the Windows console's layout: bits 0-3 the foreground
// (blue 1, green 2, red 4, intensity 8), bits 4-7 the background the same
// way, higher bits (grid lines, reverse video) kept as they are.
//
// Understood parameters: 0 (or none) restores the attributes in force at the
// start; 1 bold (foreground intensity), 22 normal intensity; 30-37 and 90-97
// the foreground colour (normal and bright), 39 the starting foreground;
// 40-47 and 100-107 the background, 49 the starting background. Other
// parameters of an SGR sequence are ignored. Any other complete control
// sequence (ESC [ ... final byte, such as the erase-line ESC [ K) is dropped,
// since a console without sequence support would print it as text. An ESC not
// followed by "[" is text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base::sgr {

inline constexpr uint16_t kBlue = 0x1;
inline constexpr uint16_t kGreen = 0x2;
inline constexpr uint16_t kRed = 0x4;
inline constexpr uint16_t kIntensity = 0x8;
inline constexpr uint16_t kForeground = 0x0F;
inline constexpr uint16_t kBackground = 0xF0;

// One step of the translated output: a text to write, or attributes to set.
struct Step {
  enum class Kind { kText, kAttributes };
  Kind kind;
  std::string text;         // kText
  uint16_t attributes = 0;  // kAttributes

  bool operator==(const Step&) const = default;
};

Step Text(std::string text);
Step Attributes(uint16_t attributes);

// Translates a stream written in pieces: a sequence cut at the end of one
// piece is completed by the next (a cut longer than any sequence of ours is
// written as text).
class Translator {
 public:
  static constexpr size_t kLongestSequence = 32;

  // initial: the attributes in force when the program started.
  explicit Translator(uint16_t initial) : initial_(initial), current_(initial) {}

  std::vector<Step> Translate(std::string_view piece);
  // The attributes the steps so far leave in force.
  uint16_t Current() const { return current_; }
  // Bytes held back because they may begin a sequence.
  bool Pending() const { return !held_.empty(); }

 private:
  // Applies one SGR parameter list ("31;1", "" for a reset).
  void Apply(std::string_view params);

  uint16_t initial_;
  uint16_t current_;
  std::string held_;
};

}  // namespace base::sgr
