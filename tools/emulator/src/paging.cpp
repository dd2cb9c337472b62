/*
 * Turns the limit and start of a query into a slice of an ascending sequence list, and the slice
 * into links. ReadPageParams feeds SlicePage, whose next_seq goes into the next link as an
 * EncodeStart token; DecodeStart reads it back on the following request.
 */
#include "paging.h"

#include <algorithm>
#include <charconv>

namespace emulator {
namespace {

constexpr std::string_view kStartPrefix = "seq:";

// Refuses empty text, trailing characters and overflow but lets a minus sign through, so callers
// check the range themselves.
std::optional<int64_t> ParseWhole(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::variant<PageParams, ServiceErrorItem> ReadPageParams(const Pairs& query, int64_t page_size) {
  PageParams params;
  params.limit = page_size;
  if (const auto limit = FirstValue(query, "limit")) {
    const auto value = ParseWhole(*limit);
    if (!value || *value < 0 || *value > kMaxLimit) {
      return ServiceErrorItem{"invalid_parameter", "The limit must be a whole number from 0 to 100.", "limit",
                              "parameter"};
    }
    // A limit of 0 leaves page_size in place.
    if (*value > 0) params.limit = *value;
  }
  // An empty start counts as absent and gives the first page.
  if (const auto start = FirstValue(query, "start"); start && !start->empty()) {
    const auto seq = DecodeStart(*start);
    if (!seq) return ServiceErrorItem{"invalid_parameter", "The start token is not valid.", "start", "parameter"};
    params.start_seq = *seq;
  }
  return params;
}

std::string EncodeStart(uint64_t seq) { return Base64Encode(std::string(kStartPrefix) + std::to_string(seq)); }

std::optional<uint64_t> DecodeStart(const std::string& token) {
  const auto text = Base64Decode(token);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  if (!text || text->rfind(kStartPrefix, 0) != 0) return std::nullopt;
  const auto value = ParseWhole(text->substr(kStartPrefix.size()));
  if (!value || *value <= 0) return std::nullopt;
  return static_cast<uint64_t>(*value);
}

PageSlice SlicePage(const std::vector<uint64_t>& seqs, const PageParams& params) {
  PageSlice slice;
  // Finds the first record at or after the start. With seqs 1, 2, 5, 7, start 3 and limit 1, begin
  // is 2 (record 5), end is 3 and next_seq is 7. A start past the last record gives an empty slice
  // without next_seq.
  slice.begin = static_cast<size_t>(std::lower_bound(seqs.begin(), seqs.end(), params.start_seq) - seqs.begin());
  slice.end = std::min(seqs.size(), slice.begin + static_cast<size_t>(params.limit));
  if (slice.end < seqs.size()) slice.next_seq = seqs[slice.end];
  return slice;
}

nlohmann::ordered_json PageLink(const std::string& base_url, const std::string& path, int64_t limit,
                                const std::optional<uint64_t>& start_seq, const std::string& version) {
  std::string href = base_url + path + "?limit=" + std::to_string(limit);
  // Base64 text can hold characters such as + and = that mean something else in a query, hence the
  // escaping.
  if (start_seq) href += "&start=" + PercentEncode(EncodeStart(*start_seq));
  href += "&version=" + PercentEncode(version);
  return {{"href", href}};
}

void AddPaging(nlohmann::ordered_json& body, const std::string& base_url, const std::string& path,
               const PageParams& params, const PageSlice& slice, size_t total, const std::string& version) {
  body["first"] = PageLink(base_url, path, params.limit, std::nullopt, version);
  body["limit"] = params.limit;
  if (slice.next_seq) body["next"] = PageLink(base_url, path, params.limit, slice.next_seq, version);
  body["total_count"] = total;
}

}  // namespace emulator
