/*
 * Makes ids by kind, either random or numbered. Next is the only way in: it advances the counter
 * of the kind, then hands over to RandomUuid or RandomToken, or formats the counter in
 * deterministic mode.
 */
#include "ids.h"

#include <cstdio>

#include "codec.h"

namespace emulator {

IdSource::IdSource(bool deterministic) : deterministic_(deterministic), rng_(std::random_device{}()) {}

std::string IdSource::Next(IdKind kind) {
  // The kind is the array index, so counters_ needs one slot per IdKind. Incrementing first makes
  // the first number 1.
  const uint64_t n = ++counters_[static_cast<size_t>(kind)];
  if (!deterministic_) {
    switch (kind) {
      case IdKind::kGateway:
      case IdKind::kConnection:
      case IdKind::kTrace:
        return RandomUuid();
      case IdKind::kAccessToken:
      case IdKind::kRefreshToken:
        return RandomToken();
    }
  }
  char buf[64];
  // A new IdKind needs a case in both switches; without one here, buf would be returned unset.
  switch (kind) {
    case IdKind::kGateway:
      // Padding to 12 digits keeps the UUID shape: the first gateway id ends in 000000000001.
      std::snprintf(buf, sizeof buf, "a0000000-0000-4000-8000-%012llu", static_cast<unsigned long long>(n));
      break;
    case IdKind::kConnection:
      std::snprintf(buf, sizeof buf, "c0000000-0000-4000-8000-%012llu", static_cast<unsigned long long>(n));
      break;
    case IdKind::kTrace:
      std::snprintf(buf, sizeof buf, "trace-%06llu", static_cast<unsigned long long>(n));
      break;
    case IdKind::kAccessToken:
      std::snprintf(buf, sizeof buf, "signature-%06llu", static_cast<unsigned long long>(n));
      return Base64UrlEncode(buf);
    case IdKind::kRefreshToken:
      std::snprintf(buf, sizeof buf, "refresh-%06llu", static_cast<unsigned long long>(n));
      break;
  }
  return buf;
}

std::string IdSource::RandomUuid() {
  // Clears and sets the version digit to 4; the next line forces the top two bits to 10, so the
  // fourth group starts with 8, 9, a or b.
  const uint64_t hi = (rng_() & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
  const uint64_t lo = (rng_() & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx", static_cast<unsigned long long>(hi >> 32),
                static_cast<unsigned long long>((hi >> 16) & 0xFFFF), static_cast<unsigned long long>(hi & 0xFFFF),
                static_cast<unsigned long long>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
  return buf;
}

std::string IdSource::RandomToken() {
  std::string bytes;
  // Four draws give 32 bytes, taken low byte first by shifting, so the result does not depend on
  // the machine's byte order.
  for (int i = 0; i < 4; ++i) {
    const uint64_t v = rng_();
    for (int b = 0; b < 8; ++b) bytes += static_cast<char>((v >> (8 * b)) & 0xFF);
  }
  return Base64UrlEncode(bytes);
}

}  // namespace emulator
