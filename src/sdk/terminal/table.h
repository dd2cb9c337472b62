// Tables of text cells in left-aligned columns. Column widths are measured in
// display columns with colour sequences ignored; the header cells are bold,
// the first cell of every row cyan, and every cell is followed by three
// blanks. A cell with line feeds spreads over several lines.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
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
  // The same, from texts that need only live until the call returns
  // (table->Add({label, value})).
  virtual void Add(std::initializer_list<std::string_view> cells) {
    Add(std::vector<std::string>(cells.begin(), cells.end()));
  }
  // Writes the header line (on the first call only) and the waiting rows.
  virtual void Print() = 0;
};

class PrintableTable : public Table {
 public:
  PrintableTable(Writer& writer, std::vector<std::string> headers);

  void Add(const std::vector<std::string>& cells) override;
  void Add(std::vector<std::string>&& cells) override;
  void Add(std::initializer_list<std::string_view> cells) override;
  void Print() override;
  // Starts a new table on the same writer and headers: rows not yet printed
  // are dropped, and the next Print writes the header line again and
  // measures the columns afresh. The memory the
  // table holds is kept for the new one's rows, so a run of small tables
  // (one per resource of a listing) costs no allocations after the first.
  void Restart();

 private:
  // One cell of a physical row: its text in text_ and its display width
  // (colour sequences not counted), measured once when the row is added.
  struct Cell {
    size_t block = 0;  // in texts_
    size_t offset = 0;
    size_t size = 0;
    size_t width = 0;
  };

  template <class Cells>
  void add(const Cells& cells);
  // A cell of the display width given (colour sequences not counted).
  void addCell(std::string_view text, size_t width);
  void dropRows();
  void calculateMaxSize();
  void printHeader(std::string& out, bool colour) const;
  // The physical row of cells_[begin, end).
  void printRow(std::string& out, size_t begin, size_t end, bool colour) const;
  // The text (in the colour sgr, when not empty), its padding and the three
  // blanks that end every cell.
  void cellValue(std::string& out, size_t col, std::string_view text, size_t width, std::string_view sgr) const;

  Writer* writer_;
  std::vector<std::string> headers_;
  std::vector<size_t> headerWidths_;
  bool headerPrinted_ = false;
  std::vector<size_t> maxSizes_;
  // The waiting physical rows: their cells' texts one after another in
  // blocks that are never moved (each twice the last, up to 64 KB), their
  // cells row after row, and where each row's cells end in cells_. A table
  // costs a few allocations rather than some per row and cell, and a long
  // one is never copied to grow.
  std::vector<std::string> texts_;
  std::deque<Cell> cells_;
  std::vector<size_t> rowEnds_;
  // The lines being written (between the writes of a long table).
  std::string out_;
};

// The key/value view of one record: the table of two columns with empty
// header texts, a label and a value per row, written as a PrintableTable
// with those headers writes it, byte for byte (header line, padding,
// colours), for less work: only the label column is padded, so only the
// labels are measured. A view with a line feed in any cell is handed to a
// PrintableTable, which spreads it over several lines.
class KeyValueView {
 public:
  // A row label measured once, for views that show the same labels record
  // after record: its text, its display width (colour sequences not
  // counted) and whether it holds a line feed.
  class Label {
   public:
    explicit Label(std::string text);
    const std::string& text() const { return text_; }
    size_t width() const { return width_; }
    bool multiLine() const { return multiLine_; }

   private:
    std::string text_;
    size_t width_;
    bool multiLine_;
  };

  explicit KeyValueView(Writer& writer) : writer_(&writer) {}
  // The same, each view written in place into the writer's buffer.
  explicit KeyValueView(BufferedWriter& writer) : writer_(&writer), buffered_(&writer) {}

  // Appends one row; nothing is written yet. The texts are copied.
  void Add(std::string_view label, std::string_view value);
  // The same with a label measured already; the label must stay until Print.
  void Add(const Label& label, std::string_view value);
  // A label that would be gone before Print is refused at compile time.
  void Add(Label&&, std::string_view) = delete;
  // The same with a text from outside the program as value, shown as
  // base::EscapeForTerminal shows it (printable ASCII as it stands).
  void AddShown(const Label& label, std::string_view value);
  void AddShown(Label&&, std::string_view) = delete;
  // Writes the header line and the rows in one write, then starts a new
  // view (the next rows get a header line and column width of their own).
  // The memory is kept for the next view.
  void Print();

 private:
  struct Row {
    const std::string* label = nullptr;  // a Label's text, or null: in texts_
    size_t labelSize = 0;
    size_t valueSize = 0;
    size_t labelWidth = 0;  // display columns, colour sequences not counted
  };

  std::string_view labelOf(const Row& row, size_t at) const;

  Writer* writer_;
  BufferedWriter* buffered_ = nullptr;
  std::string texts_;  // every row's copied label, then value, one after another
  std::vector<Row> rows_;
  bool multiLine_ = false;
  std::string out_;
};

std::unique_ptr<Table> NewTable(Writer& writer, std::vector<std::string> headers);

}  // namespace sdk::terminal
