// Column alignment of tab-separated text, as elastic tab stops do it: in
// every block of consecutive lines that have a cell in a column, that column
// is padded with blanks to the widest cell of the block plus the padding
// (at least min_width). The text after a line's last tab is not a cell and is
// never padded. Widths are counted in code points.
#pragma once

#include <string>

namespace base {

std::string AlignTabs(const std::string& text, size_t min_width = 1, size_t padding = 2);

}  // namespace base
