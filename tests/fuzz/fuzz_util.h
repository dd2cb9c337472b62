// Helpers shared by the fuzz targets: the input as text, a selector byte,
// and the check that stops the run when a property fails.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Stops the run with a message when a property does not hold.
inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
  }
}

// Reads the input front to back: a byte at a time, or the rest.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : text_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return pos_ >= text_.size(); }
  uint8_t Byte() { return Empty() ? 0 : static_cast<uint8_t>(text_[pos_++]); }
  std::string_view Rest() {
    std::string_view r = text_.substr(pos_);
    pos_ = text_.size();
    return r;
  }
  // The text up to the next separator byte (not included), or the rest.
  std::string_view Until(char sep) {
    const size_t end = text_.find(sep, pos_);
    if (end == std::string_view::npos) return Rest();
    std::string_view r = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return r;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Splits text at every separator byte.
inline std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace fuzz
