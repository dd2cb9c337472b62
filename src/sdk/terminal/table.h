// Tables of text cells in left-aligned columns. Column widths are measured in
// display columns with colour sequences ignored; the header cells are bold,
// the first cell of every row cyan, and every cell is followed by three
// blanks. A cell with line feeds spreads over several lines.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sdk/terminal/stream.h"

namespace sdk::terminal {

class Table {
 public:
  virtual ~Table() = default;
  // Appends one row; nothing is written yet.
  virtual void Add(const std::vector<std::string>& cells) = 0;
  // Writes the header line (on the first call only) and the waiting rows.
  virtual void Print() = 0;
};

class PrintableTable : public Table {
 public:
  PrintableTable(Writer& writer, std::vector<std::string> headers);

  void Add(const std::vector<std::string>& cells) override;
  void Print() override;

 private:
  void calculateMaxSize();
  void printHeader(std::string& out) const;
  void printRow(std::string& out, const std::vector<std::string>& row) const;
  void cellValue(std::string& out, size_t col, const std::string& value) const;

  Writer* writer_;
  std::vector<std::string> headers_;
  bool headerPrinted_ = false;
  std::vector<size_t> maxSizes_;
  std::vector<std::vector<std::string>> rows_;
};

std::unique_ptr<Table> NewTable(Writer& writer, std::vector<std::string> headers);

}  // namespace sdk::terminal
