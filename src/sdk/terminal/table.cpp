#include "sdk/terminal/table.h"

#include <algorithm>

#include "base/display_width.h"
#include "sdk/terminal/color.h"

namespace sdk::terminal {
namespace {

constexpr size_t kFlushSize = 64 * 1024;

std::vector<std::string> SplitLines(const std::string& cell) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t nl = cell.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(cell.substr(start));
      return lines;
    }
    lines.push_back(cell.substr(start, nl - start));
    start = nl + 1;
  }
}

size_t VisibleWidth(const std::string& text) { return base::StringWidth(Decolorize(text)); }

}  // namespace

PrintableTable::PrintableTable(Writer& writer, std::vector<std::string> headers)
    : writer_(&writer), headers_(std::move(headers)), maxSizes_(headers_.size(), 0) {}

void PrintableTable::Add(const std::vector<std::string>& cells) {
  std::vector<std::vector<std::string>> split;
  split.reserve(cells.size());
  size_t height = 0;
  for (const auto& cell : cells) {
    split.push_back(SplitLines(cell));
    height = std::max(height, split.back().size());
  }
  for (size_t i = 0; i < height; ++i) {
    std::vector<std::string> row;
    row.reserve(split.size());
    for (auto& lines : split) row.push_back(i < lines.size() ? std::move(lines[i]) : std::string());
    rows_.push_back(std::move(row));
  }
}

void PrintableTable::Print() {
  calculateMaxSize();
  std::string out;
  if (!headerPrinted_) {
    printHeader(out);
    headerPrinted_ = true;
  }
  for (const auto& row : rows_) {
    printRow(out, row);
    if (out.size() >= kFlushSize) writer_->Write(std::exchange(out, {}));
  }
  if (!out.empty()) writer_->Write(out);
  rows_.clear();
}

void PrintableTable::calculateMaxSize() {
  auto measure = [this](const std::vector<std::string>& row) {
    const size_t n = std::min(row.size(), maxSizes_.size());
    for (size_t k = 0; k < n; ++k) maxSizes_[k] = std::max(maxSizes_[k], VisibleWidth(row[k]));
  };
  for (const auto& row : rows_) measure(row);
  measure(headers_);
}

void PrintableTable::printHeader(std::string& out) const {
  for (size_t k = 0; k < headers_.size(); ++k) cellValue(out, k, HeaderColor(headers_[k]));
  out += '\n';
}

void PrintableTable::printRow(std::string& out, const std::vector<std::string>& row) const {
  for (size_t k = 0; k < row.size(); ++k) cellValue(out, k, k == 0 ? TableContentHeaderColor(row[k]) : row[k]);
  out += '\n';
}

void PrintableTable::cellValue(std::string& out, size_t col, const std::string& value) const {
  out += value;
  if (col + 1 < headers_.size()) {
    const size_t width = VisibleWidth(value);
    if (width < maxSizes_[col]) out.append(maxSizes_[col] - width, ' ');
  }
  out += "   ";
}

std::unique_ptr<Table> NewTable(Writer& writer, std::vector<std::string> headers) {
  return std::make_unique<PrintableTable>(writer, std::move(headers));
}

}  // namespace sdk::terminal
