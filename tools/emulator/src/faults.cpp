/*
 * Reads faults from JSON, keeps them in a queue in order of arrival and builds the answers they
 * call for. ParseFault checks a document and gives a Fault or a problem text, FaultQueue::Add
 * numbers and stores it, and Take later hands out a copy for a matching request while counting
 * down the stored one. FaultResponse then turns a status fault into a full answer, and
 * LargeBodyPart produces a large body piece by piece. Waiting, stalling and closing connections
 * are left to the caller, which acts on the kind in the copy.
 */
#include "faults.h"

#include <algorithm>
#include <string_view>

#include "codec.h"
#include "error_body.h"

namespace emulator {
namespace {

const char* KindName(FaultKind kind) {
  // There is no default case, so compilers that check enum switches can report a kind that was
  // added but not named here. The return after the switch covers values outside the enum.
  switch (kind) {
    case FaultKind::kStatus: return "status";
    case FaultKind::kDelay: return "delay";
    case FaultKind::kDrop: return "drop";
    case FaultKind::kLose: return "lose";
    case FaultKind::kStall: return "stall";
    case FaultKind::kCut: return "cut";
    case FaultKind::kLarge: return "large";
  }
  return "status";
}

const char* BodyName(FaultBody body) {
  switch (body) {
    case FaultBody::kJson: return "json";
    case FaultBody::kEmpty: return "empty";
    case FaultBody::kText: return "text";
    case FaultBody::kHtml: return "html";
  }
  return "json";
}

// The members of the cut and large kinds.
std::optional<std::string> ParseSizes(const nlohmann::json& doc, Fault* f) {
  if (doc.contains("bytes")) f->bytes = doc.at("bytes").get<int64_t>();
  // The sign is checked only when the member is given, because the untouched default of -1 has its
  // own meaning, half the body. A client therefore gets the half by leaving bytes out, not by
  // sending -1.
  if (doc.contains("bytes") && f->bytes < 0) return std::string("bytes must be 0 or more");
  if (doc.contains("size")) f->size = doc.at("size").get<int64_t>();
  if (doc.contains("skip")) f->skip = doc.at("skip").get<int64_t>();
  if (f->skip < 0) return std::string("skip must be 0 or more");
  // This test needs f->kind, so the kind must be parsed before this function is called. A large
  // fault without a size still has 0 here and is refused; for other kinds the size is not checked.
  if (f->kind == FaultKind::kLarge && (f->size < kMinLargeBody || f->size > kMaxLargeBody)) {
    return "a large fault needs size from " + std::to_string(kMinLargeBody) + " to " +
           std::to_string(kMaxLargeBody);
  }
  return std::nullopt;
}

// The answer of a status fault without its extra header fields.
HttpResponse StatusAnswer(const Fault& fault, const std::string& path, const std::string& trace,
                          const std::string& base_url) {
  HttpResponse res;
  res.status = fault.status;
  switch (fault.body) {
    case FaultBody::kEmpty:
      // Content type and body keep the defaults of HttpResponse; only the status is set.
      return res;
    case FaultBody::kText:
      res.content_type = "text/plain; charset=utf-8";
      res.body = fault.text.value_or("upstream connect error or disconnect/reset before headers. reset reason: "
                                     "connection termination");
      return res;
    case FaultBody::kHtml:
      res.content_type = "text/html; charset=utf-8";
      res.body = fault.text.value_or("<html>\r\n<head><title>" + std::to_string(fault.status) +
                                     " Error</title></head>\r\n<body>\r\n<center><h1>" +
                                     std::to_string(fault.status) +
                                     " Error</h1></center>\r\n</body>\r\n</html>\r\n");
      return res;
    case FaultBody::kJson:
      break;
  }
  // Custom text is sent unchanged under the JSON content type and is not parsed, so a test can
  // send broken JSON. It also takes precedence over code and message, which are then unused.
  if (fault.text) {
    res.content_type = std::string(kJsonType);
    res.body = *fault.text;
    return res;
  }
  const std::string message = fault.message.empty() ? DefaultErrorMessage(fault.status) : fault.message;
  // rfind with position 0 tests whether the path starts with the prefix. A 503 without its own
  // code becomes service_unavailable on a gateway path, while a path under /identity/ gets the
  // fixed code below whatever the status.
  if (path.rfind("/identity/", 0) == 0) {
    const std::string code = fault.code.empty() ? "ZORVNIM0500E" : fault.code;
    return IamError(fault.status, code, message, message);
  }
  const std::string code = fault.code.empty() ? DefaultErrorCode(fault.status) : fault.code;
  return ServiceError(fault.status, {code, message, "", ""}, trace, base_url);
}

}  // namespace

std::variant<Fault, std::string> ParseFault(const nlohmann::json& doc) {
  if (!doc.is_object()) return std::string("the fault must be a JSON object");
  // Members left out keep the defaults of Fault, so an empty object is a valid fault: one 500
  // answer with a JSON error, for the next request of any method whose path starts with a slash.
  Fault f;
  try {
    if (doc.contains("method")) f.method = doc.at("method").get<std::string>();
    if (doc.contains("path")) f.path = doc.at("path").get<std::string>();
    const std::string kind = doc.value("kind", std::string("status"));
    if (kind == "status") {
      f.kind = FaultKind::kStatus;
    } else if (kind == "delay") {
      f.kind = FaultKind::kDelay;
    } else if (kind == "drop") {
      f.kind = FaultKind::kDrop;
    } else if (kind == "lose") {
      f.kind = FaultKind::kLose;
    } else if (kind == "stall") {
      f.kind = FaultKind::kStall;
    } else if (kind == "cut") {
      f.kind = FaultKind::kCut;
    } else if (kind == "large") {
      f.kind = FaultKind::kLarge;
      // Set before the status member is read, so a large body goes out with 200 by default but an
      // explicit status still wins.
      f.status = 200;
    } else {
      return "unknown kind \"" + kind + "\" (status, delay, drop, lose, stall, cut, large)";
    }
    if (doc.contains("status")) f.status = doc.at("status").get<int>();
    if (auto error = ParseSizes(doc, &f)) return *error;
    if (f.status < 100 || f.status > 599) return std::string("status must be from 100 to 599");
    const std::string body = doc.value("body", std::string("json"));
    if (body == "json") {
      f.body = FaultBody::kJson;
    } else if (body == "empty") {
      f.body = FaultBody::kEmpty;
    } else if (body == "text") {
      f.body = FaultBody::kText;
    } else if (body == "html") {
      f.body = FaultBody::kHtml;
    } else {
      return "unknown body \"" + body + "\" (json, empty, text, html)";
    }
    if (doc.contains("text")) f.text = doc.at("text").get<std::string>();
    if (doc.contains("code")) f.code = doc.at("code").get<std::string>();
    if (doc.contains("message")) f.message = doc.at("message").get<std::string>();
    if (doc.contains("retry_after")) {
      const auto& value = doc.at("retry_after");
      // A number of seconds, or any text (an HTTP date, or something a
      // client must cope with), sent as it is.
      f.retry_after = value.is_number_unsigned() ? std::to_string(value.get<uint64_t>()) : value.get<std::string>();
      // The value is sent as a header field, where a line break would end the field and start
      // another.
      if (f.retry_after->find_first_of("\r\n") != std::string::npos) {
        return std::string("retry_after must not hold a line break");
      }
      if (f.kind != FaultKind::kStatus) return std::string("retry_after belongs to a status fault");
    }
    if (doc.contains("delay_ms")) f.delay_ms = doc.at("delay_ms").get<int64_t>();
    if (f.delay_ms < 0 || f.delay_ms > 600000) return std::string("delay_ms must be from 0 to 600000");
    // The default delay is 0, so this also catches a delay fault that leaves delay_ms out. Other
    // kinds may have a delay of 0.
    if (f.kind == FaultKind::kDelay && f.delay_ms == 0) return std::string("a delay fault needs delay_ms");
    if (doc.contains("count")) f.remaining = doc.at("count").get<int64_t>();
    if (f.remaining < 0) return std::string("count must be 0 (every request) or more");
  } catch (const nlohmann::json::exception& e) {
    return std::string("a fault member has the wrong type: ") + e.what();
  }
  return f;
}

nlohmann::ordered_json FaultJson(const Fault& fault) {
  nlohmann::ordered_json j;
  j["id"] = fault.id;
  j["method"] = fault.method;
  j["path"] = fault.path;
  j["kind"] = KindName(fault.kind);
  j["status"] = fault.status;
  j["body"] = BodyName(fault.body);
  if (fault.text) j["text"] = *fault.text;
  j["code"] = fault.code;
  j["message"] = fault.message;
  if (fault.retry_after) j["retry_after"] = *fault.retry_after;
  j["delay_ms"] = fault.delay_ms;
  // Count and skip are the live counters that Take lowers, so for a stored fault they show what is
  // left and not what was first asked for.
  j["count"] = fault.remaining;
  if (fault.kind == FaultKind::kCut) j["bytes"] = fault.bytes;
  if (fault.kind == FaultKind::kLarge) j["size"] = fault.size;
  j["skip"] = fault.skip;
  return j;
}

uint64_t FaultQueue::Add(Fault fault) {
  // The counter is not reset by Clear, so an id is not used again during the life of the queue.
  fault.id = next_id_++;
  faults_.push_back(std::move(fault));
  return faults_.back().id;
}

std::optional<Fault> FaultQueue::Take(const std::string& method, const std::string& path) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!it->method.empty() && !EqualsIgnoreCase(it->method, method)) continue;
    // A plain prefix test without regard to path segments: /v1/ab also matches /v1/abc, and an
    // empty path matches everything.
    if (path.rfind(it->path, 0) != 0) continue;
    if (it->skip > 0) {
      --it->skip;
      // A skipped request is let through completely; later faults in the queue are not tried for
      // it. With skip 2 and count 1, the first two matching requests pass, the third gets the
      // fault, and then the fault is gone.
      return std::nullopt;
    }
    // Copied before the erase below, which would leave the iterator invalid. The copy holds the
    // count from before this use.
    Fault taken = *it;
    // A count of 0 fails the first test and is not lowered, so that fault stays until the queue is
    // cleared. A count of 1 drops to 0 and the fault is removed.
    if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
    return taken;
  }
  return std::nullopt;
}

HttpResponse FaultResponse(const Fault& fault, const std::string& path, const std::string& trace,
                           const std::string& base_url) {
  HttpResponse res = StatusAnswer(fault, path, trace, base_url);
  // Added here and not in StatusAnswer, which returns from several places, so that every body form
  // gets the header.
  if (fault.retry_after) res.headers.emplace_back("Retry-After", *fault.retry_after);
  return res;
}

std::string LargeBodyPart(int64_t size, int64_t offset, int64_t length) {
  static constexpr std::string_view kHead = "{\"padding\":\"";
  static constexpr std::string_view kTail = "\"}";
  // With size 20, offset 10 and length 8 the end is 18: positions 10 and 11 come from the 12-byte
  // head, and 12 to 17 are padding. The next part, from offset 18, is clipped to 20 and holds just
  // the two closing bytes. Parts taken one after another thus join into the whole body.
  const int64_t end = std::min(size, offset + length);
  std::string out;
  // An offset at or past the end, or a length of 0, gives an empty string.
  if (offset >= end) return out;
  out.reserve(static_cast<size_t>(end - offset));
  const auto head = static_cast<int64_t>(kHead.size());
  const int64_t tail_at = size - static_cast<int64_t>(kTail.size());
  for (int64_t at = offset; at < end; ++at) {
    if (at < head) {
      out.push_back(kHead[static_cast<size_t>(at)]);
    } else if (at >= tail_at) {
      out.push_back(kTail[static_cast<size_t>(at - tail_at)]);
    } else {
      out.push_back('a');
    }
  }
  return out;
}

}  // namespace emulator
