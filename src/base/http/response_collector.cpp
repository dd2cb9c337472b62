#include "base/http/response_collector.h"

#include <charconv>
#include <string>

namespace base::http {
namespace {

std::string_view TrimLineEnd(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

constexpr std::size_t kMaxSpare = std::size_t{4} << 20;

std::string& Spare() {
  thread_local std::string spare;
  return spare;
}

}  // namespace

void RecycleBody(std::string&& body) {
  std::string& spare = Spare();
  if (body.capacity() <= spare.capacity() || body.capacity() > kMaxSpare) return;
  body.clear();
  spare.swap(body);
}

bool ResponseCollector::Count(std::size_t n) {
  // Header bytes of every response (interim ones included) and the body
  // share one budget, so neither a header flood nor a huge body gets past it.
  if (n > limit_ || header_bytes_ + response_.body.size() > limit_ - n) {
    too_large_ = true;
    return false;
  }
  return true;
}

bool ResponseCollector::OnHeaderLine(std::string_view raw) {
  if (!Count(raw.size())) return false;
  header_bytes_ += raw.size();
  const std::string_view line = TrimLineEnd(raw);
  if (line.empty()) return true;
  if (line.substr(0, 5) == "HTTP/") {
    // "HTTP/1.1 200 OK": version, code, optional reason phrase.
    response_.headers.clear();
    response_.reason.clear();
    response_.status_code = 0;
    const auto sp1 = line.find(' ');
    if (sp1 == std::string_view::npos) return true;
    std::string_view rest = line.substr(sp1 + 1);
    const auto sp2 = rest.find(' ');
    const std::string_view code = rest.substr(0, sp2);
    int value = 0;
    if (std::from_chars(code.data(), code.data() + code.size(), value).ec == std::errc()) {
      response_.status_code = value;
    }
    if (sp2 != std::string_view::npos) response_.reason = std::string(rest.substr(sp2 + 1));
    return true;
  }
  if ((line.front() == ' ' || line.front() == '\t') && !response_.headers.empty()) {
    auto& value = response_.headers.back().value;
    const std::string_view more = TrimBlanks(line);
    if (!more.empty()) {
      if (!value.empty()) value += ' ';
      value += more;
    }
    return true;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return true;  // not a field; libcurl lets it through, we drop it
  response_.headers.push_back({std::string(line.substr(0, colon)), std::string(TrimBlanks(line.substr(colon + 1)))});
  return true;
}

bool ResponseCollector::OnBody(std::string_view data) {
  if (!Count(data.size())) return false;
  if (response_.body.empty()) {
    // The spare only when it is within the limit: room beyond it stays
    // with the spare.
    std::string& spare = Spare();
    if (response_.body.capacity() < spare.capacity() && spare.capacity() < limit_) response_.body.swap(spare);
    ReserveDeclaredLength();
  }
  response_.body.append(data);
  return true;
}

void ResponseCollector::ReserveDeclaredLength() {
  // A body that arrives in pieces would otherwise be copied each time the
  // buffer doubles. Only space the budget allows is reserved, so a header
  // that claims more than the server sends costs nothing beyond the limit.
  const auto declared = FindHeader(response_.headers, "Content-Length");
  if (!declared) return;
  std::size_t length = 0;
  const char* end = declared->data() + declared->size();
  const auto parsed = std::from_chars(declared->data(), end, length);
  if (parsed.ec == std::errc() && parsed.ptr == end && length <= limit_ - header_bytes_) {
    response_.body.reserve(length);
  }
}

}  // namespace base::http
