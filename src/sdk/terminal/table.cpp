#include "sdk/terminal/table.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/display_width.h"
#include "sdk/terminal/color.h"

namespace sdk::terminal {
namespace {

constexpr size_t kFlushSize = 64 * 1024;

// Display width with colour sequences ignored. Only text with an escape byte
// can hold one, so the rest is measured as it stands.
size_t VisibleWidth(std::string_view text) {
  if (text.find('\x1b') == std::string_view::npos) return base::StringWidth(text);
  return base::StringWidth(Decolorize(text));
}

// Colour sequences around a cell, as Colorize writes them. Removing them
// again leaves the cell's own text untouched (a sequence ends with its
// letter, and none can start inside the cell and run into the closing
// one), so a coloured cell is as wide as the plain one.
void OpenColour(std::string& out, std::string_view sgr) {
  out += "\x1b[";
  out += sgr;
  out += 'm';
}
constexpr std::string_view kResetColour = "\x1b[0m";

}  // namespace

PrintableTable::PrintableTable(Writer& writer, std::vector<std::string> headers)
    : writer_(&writer), headers_(std::move(headers)), maxSizes_(headers_.size(), 0) {
  headerWidths_.reserve(headers_.size());
  for (const auto& h : headers_) headerWidths_.push_back(VisibleWidth(h));
}

PrintableTable::Cell PrintableTable::measured(std::string text) {
  const size_t width = VisibleWidth(text);
  return Cell{std::move(text), width};
}

template <class Cells>
void PrintableTable::add(Cells&& cells) {
  if (cells.empty()) return;
  const bool multiLine =
      std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return c.find('\n') != std::string::npos; });
  if (!multiLine) {
    std::vector<Cell> row;
    row.reserve(cells.size());
    for (auto& cell : cells) {
      if constexpr (std::is_const_v<std::remove_reference_t<decltype(cell)>>) {
        row.push_back(measured(cell));
      } else {
        row.push_back(measured(std::move(cell)));
      }
    }
    rows_.push_back(std::move(row));
    return;
  }
  // Every cell split at its line feeds; physical row i takes the i-th line
  // of each cell, or the empty text when that cell has fewer lines.
  std::vector<std::vector<std::string_view>> split;
  split.reserve(cells.size());
  size_t height = 0;
  for (const std::string& cell : cells) {
    std::vector<std::string_view> lines;
    std::string_view rest = cell;
    for (;;) {
      const size_t nl = rest.find('\n');
      lines.push_back(rest.substr(0, nl));
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    height = std::max(height, lines.size());
    split.push_back(std::move(lines));
  }
  for (size_t i = 0; i < height; ++i) {
    std::vector<Cell> row;
    row.reserve(split.size());
    for (const auto& lines : split) row.push_back(measured(i < lines.size() ? std::string(lines[i]) : std::string()));
    rows_.push_back(std::move(row));
  }
}

void PrintableTable::Add(const std::vector<std::string>& cells) { add(cells); }

void PrintableTable::Add(std::vector<std::string>&& cells) { add(std::move(cells)); }

void PrintableTable::Print() {
  calculateMaxSize();
  const bool colour = !NoColor();
  std::string out;
  if (!headerPrinted_) {
    printHeader(out, colour);
    headerPrinted_ = true;
  }
  for (const auto& row : rows_) {
    printRow(out, row, colour);
    if (out.size() >= kFlushSize) {
      writer_->Write(std::exchange(out, {}));
    }
  }
  if (!out.empty()) writer_->Write(out);
  rows_.clear();
}

void PrintableTable::calculateMaxSize() {
  for (const auto& row : rows_) {
    const size_t n = std::min(row.size(), maxSizes_.size());
    for (size_t k = 0; k < n; ++k) maxSizes_[k] = std::max(maxSizes_[k], row[k].width);
  }
  for (size_t k = 0; k < headerWidths_.size(); ++k) maxSizes_[k] = std::max(maxSizes_[k], headerWidths_[k]);
}

void PrintableTable::printHeader(std::string& out, bool colour) const {
  for (size_t k = 0; k < headers_.size(); ++k) {
    cellValue(out, k, headers_[k], headerWidths_[k], colour ? kBold.sgr : std::string_view());
  }
  out += '\n';
}

void PrintableTable::printRow(std::string& out, const std::vector<Cell>& row, bool colour) const {
  for (size_t k = 0; k < row.size(); ++k) {
    const Cell& cell = row[k];
    cellValue(out, k, cell.text, cell.width, k == 0 && colour ? kCyanBold.sgr : std::string_view());
  }
  out += '\n';
}

void PrintableTable::cellValue(std::string& out, size_t col, std::string_view text, size_t width,
                               std::string_view sgr) const {
  if (sgr.empty()) {
    out += text;
  } else {
    OpenColour(out, sgr);
    out += text;
    out += kResetColour;
  }
  if (col + 1 < headers_.size() && width < maxSizes_[col]) out.append(maxSizes_[col] - width, ' ');
  out += "   ";
}

std::unique_ptr<Table> NewTable(Writer& writer, std::vector<std::string> headers) {
  return std::make_unique<PrintableTable>(writer, std::move(headers));
}

}  // namespace sdk::terminal
