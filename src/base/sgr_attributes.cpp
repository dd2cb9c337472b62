#include "base/sgr_attributes.h"

#include <utility>

namespace base::sgr {
namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the console's red/green/blue bits.
constexpr uint16_t kAnsiToConsole[8] = {
    0, kRed, kGreen, kRed | kGreen, kBlue, kRed | kBlue, kGreen | kBlue, kRed | kGreen | kBlue,
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the control sequence starting with ESC [ at s[i] ends (one past its
// final byte), 0 when it is cut short by the end of s, or npos when the bytes
// there do not form one.
size_t SequenceEnd(std::string_view s, size_t i) {
  size_t k = i + 2;
  // Parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, final 0x40-0x7E.
  while (k < s.size() && s[k] >= 0x30 && s[k] <= 0x3F) ++k;
  while (k < s.size() && s[k] >= 0x20 && s[k] <= 0x2F) ++k;
  if (k == s.size()) return 0;
  if (s[k] >= 0x40 && s[k] <= 0x7E) return k + 1;
  return std::string_view::npos;
}

}  // namespace

Step Text(std::string text) { return Step{Step::Kind::kText, std::move(text), 0}; }
Step Attributes(uint16_t attributes) { return Step{Step::Kind::kAttributes, {}, attributes}; }

void Translator::Apply(std::string_view params) {
  size_t pos = 0;
  for (;;) {
    const size_t end = params.find(';', pos);
    const std::string_view p =
        params.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    int n = 0;
    bool number = p.size() <= 3;
    for (const char c : p) {
      if (!IsDigit(c)) number = false;
      n = n * 10 + (c - '0');
    }
    if (number) {
      const auto no_fg = static_cast<uint16_t>(current_ & ~kForeground & 0xFFFF);
      const auto no_bg = static_cast<uint16_t>(current_ & ~kBackground & 0xFFFF);
      if (n == 0) {
        current_ = initial_;
      } else if (n == 1) {
        current_ |= kIntensity;
      } else if (n == 22) {
        current_ = static_cast<uint16_t>(current_ & ~kIntensity & 0xFFFF);
      } else if (n >= 30 && n <= 37) {
        current_ = static_cast<uint16_t>(no_fg | (current_ & kIntensity) | kAnsiToConsole[n - 30]);
      } else if (n >= 90 && n <= 97) {
        current_ = static_cast<uint16_t>(no_fg | kIntensity | kAnsiToConsole[n - 90]);
      } else if (n == 39) {
        current_ =
            static_cast<uint16_t>(no_fg | (current_ & kIntensity) | (initial_ & kForeground & ~kIntensity));
      } else if (n >= 40 && n <= 47) {
        current_ =
            static_cast<uint16_t>(no_bg | (current_ & (kIntensity << 4)) | (kAnsiToConsole[n - 40] << 4));
      } else if (n >= 100 && n <= 107) {
        current_ = static_cast<uint16_t>(no_bg | (kIntensity << 4) | (kAnsiToConsole[n - 100] << 4));
      } else if (n == 49) {
        current_ = static_cast<uint16_t>(no_bg | (initial_ & kBackground));
      }
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
}

std::vector<Step> Translator::Translate(std::string_view piece) {
  std::string joined;
  std::string_view s = piece;
  if (!held_.empty()) {
    joined = std::move(held_);
    joined.append(piece);
    held_.clear();
    s = joined;
  }
  std::vector<Step> steps;
  std::string text;
  auto flush_text = [&] {
    if (!text.empty()) steps.push_back(Text(std::exchange(text, {})));
  };
  size_t i = 0;
  while (i < s.size()) {
    const size_t esc = s.find('\x1b', i);
    if (esc == std::string_view::npos) {
      text.append(s.substr(i));
      break;
    }
    text.append(s.substr(i, esc - i));
    i = esc;
    if (i + 1 == s.size()) {  // ESC at the very end: "[" may follow
      held_.assign(s.substr(i));
      break;
    }
    if (s[i + 1] != '[') {
      text += s[i];
      ++i;
      continue;
    }
    const size_t end = SequenceEnd(s, i);
    if (end == 0) {
      if (s.size() - i < kLongestSequence) {
        held_.assign(s.substr(i));
        break;
      }
      text += s[i];  // too long to be one of ours: shown as it is
      ++i;
      continue;
    }
    if (end == std::string_view::npos) {
      text += s[i];
      ++i;
      continue;
    }
    if (s[end - 1] == 'm') {
      const std::string_view params = s.substr(i + 2, end - 1 - (i + 2));
      const uint16_t before = current_;
      Apply(params);
      if (current_ != before) {
        flush_text();
        steps.push_back(Attributes(current_));
      }
    }
    i = end;
  }
  flush_text();
  return steps;
}

}  // namespace base::sgr
