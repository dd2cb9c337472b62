/*
 * Copies requests into a bounded queue and renders them as JSON, oldest first.
 */
#include "request_log.h"

namespace emulator {

void RequestLog::Add(const HttpRequest& request) {
  entries_.push_back({next_seq_++, request});
  // Each Add appends one entry, so removing one restores the bound: the 10001st request pushes out
  // the first.
  if (entries_.size() > kMaxEntries) {
    entries_.pop_front();
    ++dropped_;
  }
}

// next_seq_ runs on, so sequence numbers are not reused after a clear.
void RequestLog::Clear() {
  entries_.clear();
  dropped_ = 0;
}

nlohmann::ordered_json RequestLog::Json() const {
  auto list = nlohmann::ordered_json::array();
  for (const auto& e : entries_) {
    nlohmann::ordered_json j;
    j["seq"] = e.seq;
    j["method"] = e.request.method;
    j["path"] = e.request.path;
    j["query"] = e.request.query;
    auto headers = nlohmann::ordered_json::array();
    // Name and value pairs in an array keep the order and repeated headers, which an object would
    // lose.
    for (const auto& [name, value] : e.request.headers) headers.push_back({name, value});
    j["headers"] = std::move(headers);
    j["body"] = e.request.body;
    list.push_back(std::move(j));
  }
  nlohmann::ordered_json out;
  out["requests"] = std::move(list);
  out["dropped"] = dropped_;
  return out;
}

}  // namespace emulator
