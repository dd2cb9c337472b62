/*
 * Splits the text into lines of cells, then pads columns by recursion. Format handles the column
 * numbered widths.size(): it finds a run of lines with a cell there, pushes the run's width and
 * recurses for the next column, while lines outside the run are written with the widths already on
 * the stack.
 */
#include "base/tab_align.h"

#include <vector>

namespace base {
namespace {

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so just the other bytes are counted.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

struct Aligner {
  std::vector<std::vector<std::string>> lines;  // cells; the last one is the trailing text
  std::vector<size_t> widths;
  size_t min_width;
  size_t padding;
  std::string out;

  void WriteLines(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const auto& cells = lines[i];
      for (size_t j = 0; j < cells.size(); ++j) {
        out += cells[j];
        if (j + 1 < cells.size() && j < widths.size()) {
          const size_t w = CodePoints(cells[j]);
          if (widths[j] > w) out.append(widths[j] - w, ' ');
        }
      }
      if (i + 1 < lines.size()) out += '\n';
    }
  }

  void Format(size_t line0, size_t line1) {
    const size_t column = widths.size();
    for (size_t cur = line0; cur < line1; ++cur) {
      if (column + 1 >= lines[cur].size()) continue;
      WriteLines(line0, cur);
      line0 = cur;
      size_t width = min_width;
      for (; cur < line1; ++cur) {
        if (column + 1 >= lines[cur].size()) break;
        // For cells "a" and "ccc" with min_width 1 and padding 2 the width is 5, giving "a" four
        // blanks and "ccc" two.
        width = std::max(width, CodePoints(lines[cur][column]) + padding);
      }
      widths.push_back(width);
      Format(line0, cur);
      widths.pop_back();
      line0 = cur;
      if (cur == line1) break;
    }
    WriteLines(line0, line1);
  }
};

}  // namespace

std::string AlignTabs(const std::string& text, size_t min_width, size_t padding) {
  Aligner a;
  a.min_width = min_width;
  a.padding = padding;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::vector<std::string> cells;
    size_t cs = 0;
    while (true) {
      const size_t tab = line.find('\t', cs);
      if (tab == std::string::npos) {
        cells.push_back(line.substr(cs));
        break;
      }
      cells.push_back(line.substr(cs, tab - cs));
      cs = tab + 1;
    }
    a.lines.push_back(std::move(cells));
    // A text ending in a line feed gives a last empty line, so WriteLines still ends with that
    // line feed.
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  a.Format(0, a.lines.size());
  return a.out;
}

}  // namespace base
