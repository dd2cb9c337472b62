#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "base/sgr_attributes.h"
#include "base/utf16.h"
#include "sdk/terminal/console.h"
#include "sdk/terminal/console_windows.h"
#include "sdk/terminal/stream.h"

namespace sdk::terminal {
namespace {

using console::HandleOf;

// The mode bit by which a console interprets colour and cursor sequences
// itself (Windows 10 and later).
constexpr DWORD kVirtualTerminalProcessing = 0x0004;

// WriteConsoleW is given at most this many UTF-16 units at a time (older
// consoles refuse large writes).
constexpr size_t kConsoleChunk = 8192;

base::ErrorPtr SystemError(const char* what, DWORD code = ::GetLastError()) {
  return base::MakeError(std::string(what) + ": Windows error " + std::to_string(code));
}

base::ErrorPtr RuntimeError(const char* what) {
  return base::MakeError(std::string(what) + ": " + std::strerror(errno));
}

// Binary mode for the standard descriptors, before anything is written:
// the C run-time's text mode would turn every line feed into CR LF. Done
// while the program starts (every program using the console layer links
// this file) and again by the standard streams, whichever comes first.
void StandardStreamsBinary() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int fd = 0; fd <= 2; ++fd) {
      if (HandleOf(fd) != INVALID_HANDLE_VALUE) ::_setmode(fd, _O_BINARY);
    }
  });
}
[[maybe_unused]] const bool g_binary_at_start = (StandardStreamsBinary(), true);

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// Standard output or standard error.
class StdWriter final : public Writer {
 public:
  explicit StdWriter(int fd) : fd_(fd) {
    StandardStreamsBinary();
    handle_ = HandleOf(fd);
    DWORD mode = 0;
    if (handle_ == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle_, &mode)) return;
    console_ = true;
    if ((mode & kVirtualTerminalProcessing) != 0) return;
    // Colour sequences interpreted by the console where it can; the classic
    // console refuses the bit (or ignores it) and gets text attributes.
    if (::SetConsoleMode(handle_, mode | kVirtualTerminalProcessing)) {
      DWORD now = 0;
      if (::GetConsoleMode(handle_, &now) && (now & kVirtualTerminalProcessing) != 0) {
        restore_mode_ = mode;
        return;
      }
      ::SetConsoleMode(handle_, mode);
    }
    CONSOLE_SCREEN_BUFFER_INFO info;
    const WORD initial = ::GetConsoleScreenBufferInfo(handle_, &info)
                             ? info.wAttributes
                             : static_cast<WORD>(base::sgr::kRed | base::sgr::kGreen | base::sgr::kBlue);
    translator_.emplace(initial);
  }

  ~StdWriter() override {
    std::lock_guard<std::mutex> lock(mu_);
    if (restore_mode_) ::SetConsoleMode(handle_, *restore_mode_);
  }

  base::ErrorPtr Write(std::string_view data) override {
    std::lock_guard<std::mutex> lock(mu_);
    base::ErrorPtr err;
    if (!console_) {
      err = WriteBytes(data);
    } else if (!translator_) {
      err = WriteText(data);
    } else {
      for (const base::sgr::Step& step : translator_->Translate(data)) {
        if (step.kind == base::sgr::Step::Kind::kText) {
          err = WriteText(step.text);
        } else if (!::SetConsoleTextAttribute(handle_, step.attributes)) {
          err = SystemError("SetConsoleTextAttribute");
        }
        if (err) break;
      }
    }
    if (err && !failure_) failure_ = err;
    return err;
  }

  int Fd() const override { return fd_; }

  base::ErrorPtr Failure() const override {
    std::lock_guard<std::mutex> lock(mu_);
    return failure_;
  }

 private:
  base::ErrorPtr WriteBytes(std::string_view data) {
    if (handle_ == INVALID_HANDLE_VALUE) return base::MakeError("write: no such stream");
    while (!data.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(handle_, data.data(), chunk, &written, nullptr)) return SystemError("WriteFile");
      data.remove_prefix(written);
    }
    return nullptr;
  }

  // UTF-8 to the console; a character cut at the end of data waits for the
  // next write.
  base::ErrorPtr WriteText(std::string_view data) {
    const std::wstring text = Wide(utf16_.Convert(data));
    size_t pos = 0;
    while (pos < text.size()) {
      size_t n = std::min(text.size() - pos, kConsoleChunk);
      // A surrogate pair stays in one call.
      if (n < text.size() - pos && text[pos + n - 1] >= 0xD800 && text[pos + n - 1] <= 0xDBFF) --n;
      DWORD written = 0;
      if (!::WriteConsoleW(handle_, text.data() + pos, static_cast<DWORD>(n), &written, nullptr)) {
        return SystemError("WriteConsoleW");
      }
      if (written == 0) return base::MakeError("WriteConsoleW: nothing written");
      pos += written;
    }
    return nullptr;
  }

  const int fd_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool console_ = false;
  std::optional<DWORD> restore_mode_;                // VT processing switched on by us
  std::optional<base::sgr::Translator> translator_;  // a console without VT processing
  base::Utf8ToUtf16 utf16_;
  mutable std::mutex mu_;
  base::ErrorPtr failure_;
};

// Standard input: the console's characters when it is a console, the
// handle's bytes otherwise.
class StdReader final : public Reader {
 public:
  StdReader() : console_input_(HandleOf(console::kStdin), console::kStdin) {
    StandardStreamsBinary();
    handle_ = HandleOf(console::kStdin);
    DWORD mode = 0;
    console_ = handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode);
  }

  base::Result<size_t> Read(char* buf, size_t n) override {
    if (console_) return console_input_.Read(buf, n);
    if (n == 0) return size_t{0};
    if (handle_ == INVALID_HANDLE_VALUE) return ErrEOF();
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
    if (!::ReadFile(handle_, buf, want, &got, nullptr)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return ErrEOF();
      return SystemError("ReadFile", code);
    }
    if (got == 0) return ErrEOF();
    return static_cast<size_t>(got);
  }

  int Fd() const override { return console::kStdin; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool console_ = false;
  console::ConsoleInput console_input_;
};

}  // namespace

base::Result<size_t> console::ConsoleInput::Read(char* buf, size_t n) {
  if (n == 0) return size_t{0};
  while (pending_.empty()) {
    if (ended_) return ErrEOF();
    wchar_t units[256];
    DWORD got = 0;
    if (!::ReadConsoleW(handle_, units, 256, &got, nullptr)) return SystemError("ReadConsoleW");
    if (got == 0) return ErrEOF();
    if (units[0] == 0x1A && at_line_start_) {
      ended_ = true;
      return ErrEOF();
    }
    pending_ = utf8_.Convert(std::u16string(units, units + got));
    at_line_start_ = units[got - 1] == L'\n';
  }
  const size_t k = std::min(n, pending_.size());
  std::memcpy(buf, pending_.data(), k);
  pending_.erase(0, k);
  return k;
}

base::ErrorPtr FdWriter::Write(std::string_view data) {
  while (!data.empty()) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(data.size(), INT_MAX));
    const int n = ::_write(fd_, data.data(), chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      base::ErrorPtr err = RuntimeError("write");
      std::lock_guard<std::mutex> lock(failure_mu_);
      if (!failure_) failure_ = err;
      return err;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return nullptr;
}

base::ErrorPtr FdWriter::Close() {
  if (!owned_ || fd_ < 0) return nullptr;
  const int fd = fd_;
  fd_ = -1;
  if (::_close(fd) != 0) return RuntimeError("close");
  return nullptr;
}

base::Result<size_t> FdReader::Read(char* buf, size_t n) {
  for (;;) {
    const int got = ::_read(fd_, buf, static_cast<unsigned>(std::min<size_t>(n, INT_MAX)));
    if (got > 0) return static_cast<size_t>(got);
    if (got == 0) return ErrEOF();
    if (errno == EINTR) continue;
    return RuntimeError("read");
  }
}

Reader& Stdin() {
  static StdReader in;
  return in;
}

Writer& Output() {
  static StdWriter out(console::kStdout);
  return out;
}

Writer& ErrOutput() {
  static StdWriter err(console::kStderr);
  return err;
}

}  // namespace sdk::terminal
