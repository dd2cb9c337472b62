#include "sdk/terminal/table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "base/display_width.h"
#include "base/terminal_escape.h"
#include "base/word_scan.h"
#include "sdk/terminal/color.h"

namespace sdk::terminal {
namespace {

constexpr size_t kFlushSize = 64 * 1024;
// The blocks of cell text: the first holds a key/value view of a resource.
constexpr size_t kFirstTextBlock = 512;
constexpr size_t kLastTextBlock = 64 * 1024;

// Text of printable ASCII only, as most cells are: no line feed, no colour
// sequence, one column a byte.
bool PrintableAscii(std::string_view text) { return base::word::AllPrintableAscii(text.data(), text.size()); }

// Display width with colour sequences ignored. Only text with an escape byte
// can hold one, so the rest is measured as it stands.
size_t VisibleWidth(std::string_view text) {
  if (PrintableAscii(text)) return text.size();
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
  rowEnds_.reserve(8);
}

void PrintableTable::addCell(std::string_view text, size_t width) {
  if (texts_.empty() || texts_.back().capacity() - texts_.back().size() < text.size()) {
    const size_t next = texts_.empty() ? kFirstTextBlock : std::min(kLastTextBlock, 2 * texts_.back().capacity());
    texts_.emplace_back().reserve(std::max(next, text.size()));
  }
  std::string& block = texts_.back();
  cells_.push_back(Cell{texts_.size() - 1, block.size(), text.size(), width});
  block.append(text);
}

template <class Cells>
void PrintableTable::add(const Cells& cells) {
  if (std::empty(cells)) return;
  // One scan of each cell finds the printable-ASCII ones, whose width is
  // their length (bit k for cell k; a cell past the 64th is measured
  // again), and whether any has a line feed.
  uint64_t plain = 0;
  bool multiLine = false;
  size_t k = 0;
  for (std::string_view c : cells) {
    if (PrintableAscii(c)) {
      if (k < 64) plain |= uint64_t{1} << k;
    } else if (c.find('\n') != std::string_view::npos) {
      multiLine = true;
    }
    ++k;
  }
  if (!multiLine) {
    k = 0;
    for (std::string_view cell : cells) {
      addCell(cell, k < 64 && ((plain >> k) & 1) != 0 ? cell.size() : VisibleWidth(cell));
      ++k;
    }
    rowEnds_.push_back(cells_.size());
    return;
  }
  // Every cell split at its line feeds; physical row i takes the i-th line
  // of each cell, or the empty text when that cell has fewer lines.
  std::vector<std::vector<std::string_view>> split;
  split.reserve(std::size(cells));
  size_t height = 0;
  for (std::string_view rest : cells) {
    std::vector<std::string_view> lines;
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
    for (const auto& lines : split) {
      const std::string_view line = i < lines.size() ? lines[i] : std::string_view();
      addCell(line, VisibleWidth(line));
    }
    rowEnds_.push_back(cells_.size());
  }
}

void PrintableTable::Add(const std::vector<std::string>& cells) { add(cells); }

void PrintableTable::Add(std::vector<std::string>&& cells) { add(cells); }

void PrintableTable::Add(std::initializer_list<std::string_view> cells) { add(cells); }

void PrintableTable::Print() {
  calculateMaxSize();
  const bool colour = !NoColor();
  // Room for the texts, the padding and blanks of every row, and colour
  // sequences; one block at most.
  size_t line = 1;
  for (size_t k = 0; k < maxSizes_.size(); ++k) line += maxSizes_[k] + 3;
  if (colour) line += 16;
  size_t texts = 0;
  for (const auto& block : texts_) texts += block.size();
  std::string& out = out_;
  out.clear();
  out.reserve(std::min(kFlushSize, texts + (rowEnds_.size() + 1) * line));
  if (!headerPrinted_) {
    printHeader(out, colour);
    headerPrinted_ = true;
  }
  size_t begin = 0;
  for (const size_t end : rowEnds_) {
    printRow(out, begin, end, colour);
    begin = end;
    if (out.size() >= kFlushSize) {
      writer_->Write(out);
      out.clear();
    }
  }
  if (!out.empty()) writer_->Write(out);
  out.clear();
  dropRows();
}

void PrintableTable::Restart() {
  dropRows();
  headerPrinted_ = false;
  std::fill(maxSizes_.begin(), maxSizes_.end(), 0);
}

void PrintableTable::dropRows() {
  // The first block of texts stays for the next rows.
  if (!texts_.empty()) {
    texts_.resize(1);
    texts_.front().clear();
  }
  cells_.clear();
  rowEnds_.clear();
}

void PrintableTable::calculateMaxSize() {
  size_t begin = 0;
  for (const size_t end : rowEnds_) {
    const size_t n = std::min(end - begin, maxSizes_.size());
    for (size_t k = 0; k < n; ++k) maxSizes_[k] = std::max(maxSizes_[k], cells_[begin + k].width);
    begin = end;
  }
  for (size_t k = 0; k < headerWidths_.size(); ++k) maxSizes_[k] = std::max(maxSizes_[k], headerWidths_[k]);
}

void PrintableTable::printHeader(std::string& out, bool colour) const {
  for (size_t k = 0; k < headers_.size(); ++k) {
    cellValue(out, k, headers_[k], headerWidths_[k], colour ? kBold.sgr : std::string_view());
  }
  out += '\n';
}

void PrintableTable::printRow(std::string& out, size_t begin, size_t end, bool colour) const {
  for (size_t k = 0; k < end - begin; ++k) {
    const Cell& cell = cells_[begin + k];
    cellValue(out, k, std::string_view(texts_[cell.block]).substr(cell.offset, cell.size), cell.width,
              k == 0 && colour ? kCyanBold.sgr : std::string_view());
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

KeyValueView::Label::Label(std::string text)
    : text_(std::move(text)),
      width_(VisibleWidth(text_)),
      multiLine_(!PrintableAscii(text_) && text_.find('\n') != std::string::npos) {}

void KeyValueView::Add(std::string_view label, std::string_view value) {
  size_t width = 0;
  if (PrintableAscii(label)) {
    width = label.size();
  } else {
    multiLine_ = multiLine_ || label.find('\n') != std::string_view::npos;
    width = VisibleWidth(label);
  }
  rows_.push_back(Row{nullptr, label.size(), value.size(), width});
  texts_.append(label);
  // The value column is not padded: only a line feed in a value matters.
  multiLine_ = multiLine_ || value.find('\n') != std::string_view::npos;
  texts_.append(value);
}

void KeyValueView::Add(const Label& label, std::string_view value) {
  multiLine_ = multiLine_ || label.multiLine() || value.find('\n') != std::string_view::npos;
  rows_.push_back(Row{&label.text(), label.text().size(), value.size(), label.width()});
  texts_.append(value);
}

void KeyValueView::AddShown(const Label& label, std::string_view value) {
  multiLine_ = multiLine_ || label.multiLine();
  // Printable ASCII is shown as it stands and has no line feed; anything
  // else takes the escaping, which keeps line feeds.
  if (PrintableAscii(value)) {
    rows_.push_back(Row{&label.text(), label.text().size(), value.size(), label.width()});
    texts_.append(value);
    return;
  }
  const std::string shown = base::EscapeForTerminal(value);
  multiLine_ = multiLine_ || shown.find('\n') != std::string::npos;
  rows_.push_back(Row{&label.text(), label.text().size(), shown.size(), label.width()});
  texts_.append(shown);
}

std::string_view KeyValueView::labelOf(const Row& row, size_t at) const {
  if (row.label != nullptr) return *row.label;
  return std::string_view(texts_.data() + at, row.labelSize);
}

namespace {

char* Put(char* p, std::string_view text) {
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

char* Blanks(char* p, size_t n) {
  std::memset(p, ' ', n);
  return p + n;
}

// ESC [ sgr m, as OpenColour writes it.
std::string Opening(std::string_view sgr) {
  std::string out;
  OpenColour(out, sgr);
  return out;
}

}  // namespace

void KeyValueView::Print() {
  if (multiLine_) {
    PrintableTable table(*writer_, {"", ""});
    size_t at = 0;
    for (const Row& row : rows_) {
      const std::string_view label = labelOf(row, at);
      if (row.label == nullptr) at += row.labelSize;
      table.Add({label, std::string_view(texts_.data() + at, row.valueSize)});
      at += row.valueSize;
    }
    table.Print();
  } else {
    // As PrintableTable: the label column as wide as its widest label (the
    // empty header counts nothing), every cell followed by three blanks, the
    // value column (the last) not padded; the header cells bold and the
    // labels cyan when colour is on. The bytes are counted first and then
    // written in place.
    static const std::string bold = Opening(kBold.sgr);
    static const std::string cyan = Opening(kCyanBold.sgr);
    const bool colour = !NoColor();
    const std::string_view openBold = colour ? std::string_view(bold) : std::string_view();
    const std::string_view openLabel = colour ? std::string_view(cyan) : std::string_view();
    const std::string_view reset = colour ? kResetColour : std::string_view();
    size_t width = 0;
    size_t labels = 0;  // bytes
    size_t widths = 0;  // display columns
    size_t copied = 0;  // label bytes kept in texts_
    for (const Row& row : rows_) {
      width = std::max(width, row.labelWidth);
      labels += row.labelSize;
      widths += row.labelWidth;
      if (row.label == nullptr) copied += row.labelSize;
    }
    const size_t header = 2 * (openBold.size() + reset.size()) + width + 3 + 4;
    const size_t perRow = openLabel.size() + reset.size() + 3 + 4;
    const size_t padding = rows_.size() * width - widths;
    const size_t values = texts_.size() - copied;
    const size_t size = header + rows_.size() * perRow + labels + padding + values;
    char* p = nullptr;
    if (buffered_ != nullptr) {
      p = buffered_->Extend(size);
    } else {
      out_.resize(size);
      p = out_.data();
    }
    p = Put(p, openBold);
    p = Put(p, reset);
    p = Blanks(p, width + 3);
    p = Put(p, openBold);
    p = Put(p, reset);
    p = Put(p, "   \n");
    size_t at = 0;
    for (const Row& row : rows_) {
      const std::string_view label = labelOf(row, at);
      if (row.label == nullptr) at += row.labelSize;
      p = Put(p, openLabel);
      p = Put(p, label);
      p = Put(p, reset);
      p = Blanks(p, width - row.labelWidth + 3);
      p = Put(p, std::string_view(texts_.data() + at, row.valueSize));
      p = Put(p, "   \n");
      at += row.valueSize;
    }
    if (buffered_ != nullptr) {
      buffered_->Commit();
    } else {
      writer_->Write(out_);
    }
  }
  texts_.clear();
  rows_.clear();
  multiLine_ = false;
}

std::unique_ptr<Table> NewTable(Writer& writer, std::vector<std::string> headers) {
  return std::make_unique<PrintableTable>(writer, std::move(headers));
}

}  // namespace sdk::terminal
