// Identifiers the emulator hands out: random ones, or in deterministic mode
// one numbered sequence per kind, so that a test sees the same ids every run.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace emulator {

enum class IdKind { kGateway, kConnection, kTrace, kAccessToken, kRefreshToken };

class IdSource {
 public:
  explicit IdSource(bool deterministic);

  // Gateway and connection ids are UUIDs; traces match ^[-0-9a-zA-Z_]+$;
  // token material is URL-safe text.
  std::string Next(IdKind kind);

  // Restarts every sequence (deterministic mode).
  void Reset() { counters_.fill(0); }

 private:
  std::string RandomUuid();
  std::string RandomToken();

  bool deterministic_;
  std::array<uint64_t, 5> counters_{};
  std::mt19937_64 rng_;
};

}  // namespace emulator
