#include "http/round_trip_server.h"

namespace httptest {

SeenRequest SplitHead(const std::string& head, std::string body, int connection) {
  SeenRequest seen;
  seen.body = std::move(body);
  seen.connection = connection;
  std::size_t at = 0;
  bool first = true;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(at, end - at);
    at = end + 2;
    if (first) {
      seen.request_line = std::move(line);
      first = false;
    } else if (!line.empty()) {
      seen.fields.push_back(std::move(line));
    }
  }
  return seen;
}

}  // namespace httptest
