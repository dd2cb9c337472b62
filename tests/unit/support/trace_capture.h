// A trace printer that keeps everything written to it, for tests that check
// what a run traced.
#pragma once

#include <string>
#include <string_view>

#include "base/format.h"
#include "sdk/trace/printer.h"

namespace test_support {

class TraceCapture : public sdk::trace::Printer {
 public:
  void PrintArgs(base::ArgSpan args) override { text += base::Concat(args); }
  void PrintfArgs(std::string_view f, base::ArgSpan args) override { text += base::Format(f, args); }
  void PrintlnArgs(base::ArgSpan args) override { text += base::ConcatLine(args); }
  std::string text;
};

}  // namespace test_support
