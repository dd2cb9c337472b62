// Scanning text eight bytes at a time. A word holds eight bytes in memory
// order, the first byte lowest: Load turns a big-endian machine's word
// around, so that the borrows of the tests below run from earlier bytes to
// later ones on every machine. A test flags a byte by setting its high bit in the result; the lowest flag
// of a result is exact, flags above it may be spurious (a borrow from the
// byte below), so a scan takes the first flagged byte and decides byte by
// byte from there.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace base::word {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a machine of mixed byte order");

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

constexpr uint64_t ByteSwap(uint64_t x) { return __builtin_bswap64(x); }

// The word a machine of byte order `order` read from memory, first byte
// lowest.
template <std::endian order>
constexpr uint64_t InScanOrder(uint64_t loaded) {
  if constexpr (order == std::endian::big) {
    return ByteSwap(loaded);
  } else {
    return loaded;
  }
}

inline uint64_t Load(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return InScanOrder<std::endian::native>(x);
}

// Bytes equal to c.
constexpr uint64_t Equal(uint64_t x, unsigned char c) {
  const uint64_t y = x ^ (kOnes * c);
  return (y - kOnes) & ~y & kHighs;
}

// Bytes below n (n at most 0x80).
constexpr uint64_t Below(uint64_t x, unsigned char n) { return (x - kOnes * n) & ~x & kHighs; }

// Bytes with the high bit set: those of multi-byte UTF-8 sequences.
constexpr uint64_t NonAscii(uint64_t x) { return x & kHighs; }

// Control characters, DEL and non-ASCII bytes: all but printable ASCII.
// Adding one sets the high bit of DEL and above, taking 0x20 sets it below
// 0x20 (and from 0xA0), and the byte's own high bit covers the rest; a
// printable byte neither carries nor borrows, so below the lowest flag none
// reaches the next byte.
constexpr uint64_t NotPrintableAscii(uint64_t x) { return ((x + kOnes) | (x - kOnes * 0x20) | x) & kHighs; }

// The index (0-7) of the first flagged byte of a non-zero result.
constexpr size_t FirstFlagged(uint64_t flags) { return static_cast<size_t>(std::countr_zero(flags)) / 8; }

// Whether every byte of the n at p is printable ASCII (0x20-0x7E): a text
// of eight bytes or more sixteen at a time, its last eight to sixteen bytes
// as one or two words, the last ending where the text does (bytes seen
// twice change nothing).
inline bool AllPrintableAscii(const char* p, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(p[i]);
      if (b < 0x20 || b >= 0x7F) return false;
    }
    return true;
  }
  size_t i = 0;
  for (; n - i > 16; i += 16) {
    if ((NotPrintableAscii(Load(p + i)) | NotPrintableAscii(Load(p + i + 8))) != 0) return false;
  }
  uint64_t flags = NotPrintableAscii(Load(p + n - 8));
  if (n - i > 8) flags |= NotPrintableAscii(Load(p + i));
  return flags == 0;
}

}  // namespace base::word
