// Paging of list answers: `limit` and `start` in, a slice of the records and
// `first`/`next` links out. A start token names the creation sequence number
// of the first record of its page, so deleting records between two pages
// neither repeats nor skips the others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "codec.h"
#include "error_body.h"

namespace emulator {

inline constexpr int64_t kMaxLimit = 100;

struct PageParams {
  int64_t limit = 0;        // records per page, after defaulting
  uint64_t start_seq = 0;   // first record with seq >= this; 0 from the beginning
};

// limit: a whole number 0..100, 0 meaning the emulator's page size;
// start: a token from a next link. Failures come back as the error item.
std::variant<PageParams, ServiceErrorItem> ReadPageParams(const Pairs& query, int64_t page_size);

std::string EncodeStart(uint64_t seq);
std::optional<uint64_t> DecodeStart(const std::string& token);

struct PageSlice {
  size_t begin = 0;
  size_t end = 0;
  std::optional<uint64_t> next_seq;
};

// seqs are the records' sequence numbers in ascending order.
PageSlice SlicePage(const std::vector<uint64_t>& seqs, const PageParams& params);

// An absolute link to a page of the collection at path (as sent on the wire,
// already escaped): limit, start (when given) and version, sorted by key.
nlohmann::ordered_json PageLink(const std::string& base_url, const std::string& path, int64_t limit,
                                const std::optional<uint64_t>& start_seq, const std::string& version);

// The paging members of a list body: first, limit, next (when there is a
// next page), total_count.
void AddPaging(nlohmann::ordered_json& body, const std::string& base_url, const std::string& path,
               const PageParams& params, const PageSlice& slice, size_t total, const std::string& version);

}  // namespace emulator
