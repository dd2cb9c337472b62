// The trace printers: the process-wide diagnostic channel, off, on the
// terminal's error stream, or appended to a file.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/format.h"
#include "sdk/terminal/stream.h"

namespace sdk::trace {

class Printer {
 public:
  virtual ~Printer() = default;

  // The values in their default form, a blank between two neighbours when neither is a text.
  template <class... A>
  void Print(const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    PrintArgs(list);
  }
  // The format filled with the values.
  template <class... A>
  void Printf(std::string_view format, const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    PrintfArgs(format, list);
  }
  // The values in their default form, a blank between every two, then a line feed.
  template <class... A>
  void Println(const A&... args) {
    const std::array<base::Arg, sizeof...(A)> list{base::Arg(args)...};
    PrintlnArgs(list);
  }

  virtual void PrintArgs(base::ArgSpan args) = 0;
  virtual void PrintfArgs(std::string_view format, base::ArgSpan args) = 0;
  virtual void PrintlnArgs(base::ArgSpan args) = 0;

  // Whether the entries reach the terminal (the error stream), where text
  // from outside the program is written in visible form (a trace file keeps
  // it byte for byte).
  virtual bool OnTerminal() const { return false; }
};

class PrinterCloser : public Printer {
 public:
  virtual base::ErrorPtr Close() = 0;
};

// Discards everything.
class NullLogger : public Printer {
 public:
  void PrintArgs(base::ArgSpan) override {}
  void PrintfArgs(std::string_view, base::ArgSpan) override {}
  void PrintlnArgs(base::ArgSpan) override {}
};

// Writes each entry to one destination in one write, under a lock, with a
// line feed added when the entry does not end with one. No prefix, no time
// stamp.
class loggerImpl : public PrinterCloser {
 public:
  // A destination the logger does not own (the error stream): Close does nothing.
  explicit loggerImpl(terminal::Writer& dest) : dest_(&dest) {}
  // A destination owned and closed by the logger (a trace file).
  explicit loggerImpl(std::unique_ptr<terminal::FdWriter> file) : dest_(file.get()), file_(std::move(file)) {}

  void PrintArgs(base::ArgSpan args) override;
  void PrintfArgs(std::string_view format, base::ArgSpan args) override;
  void PrintlnArgs(base::ArgSpan args) override;
  base::ErrorPtr Close() override;
  bool OnTerminal() const override { return file_ == nullptr; }

 private:
  void output(std::string entry);

  std::mutex mu_;
  terminal::Writer* dest_;
  std::unique_ptr<terminal::FdWriter> file_;
};

// The printer for a trace setting: "" or "false" (any letter case) → off;
// "true" → the terminal's error stream; anything else names a file, taken as
// written, for NewFileLogger.
std::shared_ptr<Printer> NewLogger(const std::string& value);

// A printer appending to path (created with mode 0600 when missing). A
// symbolic link at path is not followed: it counts as a file that cannot be
// opened. When the file cannot be opened, the reason is written to the terminal's error stream
// and the printer writes there instead.
std::shared_ptr<PrinterCloser> NewFileLogger(const std::string& path);

// The process-wide printer; starts as NewLogger("").
std::shared_ptr<Printer> Logger();
void SetLogger(std::shared_ptr<Printer> printer);

}  // namespace sdk::trace
