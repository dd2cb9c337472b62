/*
 * Turns bytes into padded base64 and back for two alphabets, with one encoder and one decoder
 * shared by both. The public functions differ only in what they pass along: the encoder gets the
 * alphabet as text, the decoder its inverse, a table from byte to digit value computed at compile
 * time. Decoding stops at the first offending byte and returns an error naming its offset, so a
 * caller never gets partial output.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>

namespace base::base64 {
namespace {

constexpr std::string_view kStd = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kURL = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Cannot clash with a digit value, since those end at 63.
constexpr uint8_t kInvalid = 0xFF;

using Table = std::array<uint8_t, 256>;

constexpr Table MakeTable(std::string_view alphabet) {
  Table t{};
  for (auto& v : t) v = kInvalid;
  // The cast to unsigned char keeps bytes from 0x80 up from becoming negative indexes where char
  // is signed.
  for (size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
  return t;
}

constexpr Table kStdTable = MakeTable(kStd);
constexpr Table kURLTable = MakeTable(kURL);

std::string Encode(std::string_view data, std::string_view alphabet) {
  std::string out;
  // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const uint32_t v = (static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16) |
                       (static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8) |
                       static_cast<uint32_t>(static_cast<unsigned char>(data[i + 2]));
    out += alphabet[(v >> 18) & 0x3F];
    out += alphabet[(v >> 12) & 0x3F];
    out += alphabet[(v >> 6) & 0x3F];
    out += alphabet[v & 0x3F];
  }
  const size_t rest = data.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits, so "M" (0x4D) gives digits 19 and 16, then padding:
    // "TQ==".
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16;
    if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
    out += alphabet[(v >> 18) & 0x3F];
    out += alphabet[(v >> 12) & 0x3F];
    out += rest == 2 ? alphabet[(v >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

ErrorPtr IllegalAt(size_t offset) {
  return MakeError("illegal base64 data at input byte " + std::to_string(offset));
}

Result<std::string> Decode(std::string_view text, const Table& table) {
  // Six characters report offset 4; empty text passes and decodes to an empty string.
  if (text.size() % 4 != 0) {
    // The first byte that cannot belong to a complete group.
    return IllegalAt(text.size() / 4 * 4);
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t g = 0; g < text.size(); g += 4) {
    const bool last = g + 4 == text.size();
    uint32_t v = 0;
    size_t pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[g + k];
      if (c == '=') {
        // Padding closes the last group only: "xx==" or "xxx=".
        if (!last || k < 2) return IllegalAt(g + k);
        ++pad;
        // Padding still shifts, so that the group's bytes keep their places: "TQ==" gives v =
        // 0x4D0000.
        v <<= 6;
        continue;
      }
      if (pad > 0) return IllegalAt(g + k);  // data after padding
      const uint8_t d = table[static_cast<unsigned char>(c)];
      if (d == kInvalid) return IllegalAt(g + k);
      v = (v << 6) | d;
    }
    out += static_cast<char>((v >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace

std::string StdEncode(std::string_view data) { return Encode(data, kStd); }
std::string URLEncode(std::string_view data) { return Encode(data, kURL); }

Result<std::string> StdDecode(std::string_view text) { return Decode(text, kStdTable); }
Result<std::string> URLDecode(std::string_view text) { return Decode(text, kURLTable); }

}  // namespace base::base64
