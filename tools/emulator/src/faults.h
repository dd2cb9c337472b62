// Faults queued through the control API. A fault matches a request by method
// and path prefix and applies to a given number of matching requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "http_types.h"

namespace emulator {

enum class FaultKind {
  kStatus,  // answer with a status and a chosen body instead of the real answer
  kDelay,   // wait, then answer as usual
  kDrop,    // close the connection without answering
  kLose,    // carry the request out as usual, then close without answering
  kStall,   // read the request and never answer (until released)
  kCut,     // the usual answer's status and headers, part of its body, then close
  kLarge,   // a JSON body of a chosen size, streamed
};

// The body of a large fault is {"padding":"aaa…"}, exactly `size` bytes.
inline constexpr int64_t kMinLargeBody = 14;
inline constexpr int64_t kMaxLargeBody = int64_t{1} << 30;

enum class FaultBody { kJson, kEmpty, kText, kHtml };

struct Fault {
  uint64_t id = 0;
  std::string method;      // empty: any method
  std::string path = "/";  // prefix of the raw request path
  FaultKind kind = FaultKind::kStatus;
  int status = 500;
  FaultBody body = FaultBody::kJson;
  std::optional<std::string> text;  // replaces the body's text (text, html, json)
  std::string code;                 // error code of a JSON body; empty: by status
  std::string message;              // error message of a JSON body; empty: by status
  std::optional<std::string> retry_after;  // status: a Retry-After header with this value
  int64_t delay_ms = 0;             // waited before any kind acts
  int64_t remaining = 1;            // matching requests left; 0: every one
  int64_t bytes = -1;               // cut: body bytes sent before closing; -1: half
  int64_t size = 0;                 // large: body size in bytes
  int64_t skip = 0;                 // matching requests let through before it acts
};

// Reads a fault from its control-API JSON form; a text says what is wrong.
std::variant<Fault, std::string> ParseFault(const nlohmann::json& doc);
nlohmann::ordered_json FaultJson(const Fault& fault);

class FaultQueue {
 public:
  uint64_t Add(Fault fault);
  void Clear() { faults_.clear(); }
  const std::vector<Fault>& faults() const { return faults_; }

  // The first fault that matches, used up by one; nullopt when none matches.
  std::optional<Fault> Take(const std::string& method, const std::string& path);

 private:
  uint64_t next_id_ = 1;
  std::vector<Fault> faults_;
};

// The answer of a status fault. Token-service paths get the token service's
// error shape, all others the gateway service's.
HttpResponse FaultResponse(const Fault& fault, const std::string& path, const std::string& trace,
                           const std::string& base_url);

// Bytes [offset, offset + length) of the body of a large fault of `size`
// bytes (the range is clipped to the body).
std::string LargeBodyPart(int64_t size, int64_t offset, int64_t length);

}  // namespace emulator
