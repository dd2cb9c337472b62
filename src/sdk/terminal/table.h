// Tables of text cells in left-aligned columns. Column widths are measured in
// display columns with colour sequences ignored; the header cells are bold,
// the first cell of every row cyan, and every cell is followed by three
// blanks. A cell with line feeds spreads over several lines.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/terminal/stream.h"

namespace sdk::terminal {

class Table {
 public:
  virtual ~Table() = default;
  // Appends one row; nothing is written yet.
  virtual void Add(const std::vector<std::string>& cells) = 0;
  // The same, taking the cells' texts over.
  virtual void Add(std::vector<std::string>&& cells) { Add(static_cast<const std::vector<std::string>&>(cells)); }
  // Writes the header line (on the first call only) and the waiting rows.
  virtual void Print() = 0;
};

class PrintableTable : public Table {
 public:
  PrintableTable(Writer& writer, std::vector<std::string> headers);

  void Add(const std::vector<std::string>& cells) override;
  void Add(std::vector<std::string>&& cells) override;
  void Print() override;

 private:
  // One cell of a physical row with its display width (colour sequences
  // not counted), measured once when the row is added.
  struct Cell {
    std::string text;
    size_t width = 0;
  };

  template <class Cells>
  void add(Cells&& cells);
  static Cell measured(std::string text);
  void calculateMaxSize();
  void printHeader(std::string& out, bool colour) const;
  void printRow(std::string& out, const std::vector<Cell>& row, bool colour) const;
  // The text (in the colour sgr, when not empty), its padding and the three
  // blanks that end every cell.
  void cellValue(std::string& out, size_t col, std::string_view text, size_t width, std::string_view sgr) const;

  Writer* writer_;
  std::vector<std::string> headers_;
  std::vector<size_t> headerWidths_;
  bool headerPrinted_ = false;
  std::vector<size_t> maxSizes_;
  // The waiting physical rows.
  std::vector<std::vector<Cell>> rows_;
};

std::unique_ptr<Table> NewTable(Writer& writer, std::vector<std::string> headers);

}  // namespace sdk::terminal
