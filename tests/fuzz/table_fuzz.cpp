// The table printer with arbitrary UTF-8 (and bytes that are not UTF-8) in
// its cells. Input: the first byte gives the number of columns (1..6), then
// cells separated by 0x00, rows separated by 0x01; the first row is the
// header (line feeds in header cells are dropped: headers are ours).
//
// Properties, with colour off: one line for the header plus, per row, as many
// lines as its tallest cell; every line of a full row is as wide as the
// column widths say; and with colour on nothing crashes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/display_width.h"
#include "fuzz_util.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/stream.h"
#include "sdk/terminal/table.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

size_t Width(const std::string& s) { return base::StringWidth(s, false); }

std::string Print(const std::vector<std::string>& headers, const Rows& rows) {
  sdk::terminal::StringWriter out;
  auto table = sdk::terminal::NewTable(out, headers);
  for (const auto& row : rows) table->Add(row);
  table->Print();
  return out.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t columns = 1 + in.Byte() % 6;
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : fuzz::Split(in.Rest(), '\x01')) cells.push_back(fuzz::Split(row, '\0'));
  std::vector<std::string> headers = cells.front();
  headers.resize(columns);
  for (auto& h : headers) h.erase(std::remove(h.begin(), h.end(), '\n'), h.end());
  const Rows rows(cells.begin() + 1, cells.end());

  sdk::terminal::SetNoColor(false);
  (void)Print(headers, rows);
  sdk::terminal::SetNoColor(true);
  const std::string text = Print(headers, rows);

  // What the printer should have done, worked out here from the cells.
  bool plain = true;  // no escape byte: every byte's width counts
  std::vector<size_t> widths(columns, 0);
  size_t lines = 1;
  auto measure = [&](const std::vector<std::string>& row) {
    size_t height = 0;
    for (size_t k = 0; k < row.size(); ++k) {
      const auto parts = fuzz::Split(row[k], '\n');
      height = std::max(height, parts.size());
      for (const auto& p : parts) {
        if (p.find('\x1b') != std::string::npos) plain = false;
        if (k < columns) widths[k] = std::max(widths[k], Width(p));
      }
    }
    return height;
  };
  measure(headers);
  for (const auto& row : rows) lines += measure(row);

  const auto out_lines = fuzz::Split(text, '\n');
  fuzz::Check(!text.empty() && text.back() == '\n', "the table ends with a line feed");
  fuzz::Check(out_lines.size() == lines + 1, "one line per header and per line of each row");
  if (!plain) return 0;
  // Every full row's lines: the columns before the last padded to their
  // width plus three blanks, the last cell followed by three blanks.
  size_t line = 1;
  for (const auto& row : rows) {
    std::vector<std::vector<std::string>> split;
    size_t height = 0;
    for (const auto& c : row) {
      split.push_back(fuzz::Split(c, '\n'));
      height = std::max(height, split.back().size());
    }
    for (size_t i = 0; i < height; ++i, ++line) {
      if (row.size() != columns) continue;
      size_t want = 0;
      for (size_t k = 0; k + 1 < columns; ++k) want += widths[k] + 3;
      const auto& last = split[columns - 1];
      want += (i < last.size() ? Width(last[i]) : 0) + 3;
      fuzz::Check(Width(out_lines[line]) == want, "a row line is as wide as its columns");
    }
  }
  return 0;
}
