#include "sdk/trace/printer.h"

#include <cstring>

#include "base/ascii.h"
#include "sdk/configuration/file_io.h"
#include "sdk/i18n/i18n.h"

namespace sdk::trace {
namespace {

std::mutex g_logger_mu;

std::shared_ptr<Printer>& Current() {
  static std::shared_ptr<Printer> current = NewLogger("");
  return current;
}

}  // namespace

void loggerImpl::PrintArgs(base::ArgSpan args) { output(base::Concat(args)); }
void loggerImpl::PrintfArgs(std::string_view format, base::ArgSpan args) { output(base::Format(format, args)); }
void loggerImpl::PrintlnArgs(base::ArgSpan args) { output(base::ConcatLine(args)); }

void loggerImpl::output(std::string entry) {
  if (entry.empty() || entry.back() != '\n') entry += '\n';
  std::lock_guard<std::mutex> lock(mu_);
  dest_->Write(entry);
}

base::ErrorPtr loggerImpl::Close() {
  std::lock_guard<std::mutex> lock(mu_);
  return file_ ? file_->Close() : nullptr;
}

std::shared_ptr<Printer> NewLogger(const std::string& value) {
  const std::string v = base::AsciiLower(value);
  if (v.empty() || v == "false") return std::make_shared<NullLogger>();
  if (v == "true") return std::make_shared<loggerImpl>(terminal::ErrOutput());
  return NewFileLogger(value);
}

std::shared_ptr<PrinterCloser> NewFileLogger(const std::string& path) {
  // A link at the path itself is not followed: in a directory others can
  // write to, it would send the trace into a file of the link maker's choice.
  // Nor is another user's file appended to: whoever made it would read the
  // trace.
  auto fd = configuration::OpenForAppending(path);
  if (fd.ok()) return std::make_shared<loggerImpl>(std::make_unique<terminal::FdWriter>(*fd, true));
  // The system's own words, as they stand; or why the file was refused
  // ("open <path>: belongs to another user (uid 1001)").
  const auto* failure = base::As<configuration::PathError>(fd.error());
  const std::string reason = failure != nullptr ? std::string("open ") + path + ": " + std::strerror(failure->Errno())
                                                : fd.error()->Message();
  auto fallback = std::make_shared<loggerImpl>(terminal::ErrOutput());
  // Printed as it stands: a percent sign in the path is not a directive.
  fallback->Print(i18n::T("An error occurred when creating log file '{{.Path}}':\n{{.Error}}\n\n",
                          {{"Path", path}, {"Error", reason}}));
  return fallback;
}

std::shared_ptr<Printer> Logger() {
  std::lock_guard<std::mutex> lock(g_logger_mu);
  return Current();
}

void SetLogger(std::shared_ptr<Printer> printer) {
  std::lock_guard<std::mutex> lock(g_logger_mu);
  Current() = printer ? std::move(printer) : std::make_shared<NullLogger>();
}

}  // namespace sdk::trace
