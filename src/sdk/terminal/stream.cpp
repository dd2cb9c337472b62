#include "sdk/terminal/stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sdk::terminal {

const base::ErrorPtr& ErrEOF() {
  static const base::ErrorPtr eof = base::MakeError("EOF");
  return eof;
}

FdWriter::~FdWriter() { Close(); }

base::ErrorPtr FdWriter::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      base::ErrorPtr err = base::MakeError(std::string("write: ") + std::strerror(errno));
      std::lock_guard<std::mutex> lock(failure_mu_);
      if (!failure_) failure_ = err;
      return err;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return nullptr;
}

base::ErrorPtr FdWriter::Failure() const {
  std::lock_guard<std::mutex> lock(failure_mu_);
  return failure_;
}

base::ErrorPtr FdWriter::Close() {
  if (!owned_ || fd_ < 0) return nullptr;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return base::MakeError(std::string("close: ") + std::strerror(errno));
  return nullptr;
}

base::ErrorPtr BufferedWriter::Write(std::string_view data) {
  if (failed_) return failed_;
  // Room for a block and what tops it up, taken once: grown by doubling,
  // the buffer would be copied into ever larger fresh allocations (those
  // above 128 KiB mapped and unmapped by the allocator).
  if (buf_.capacity() < 2 * block_size_) buf_.reserve(2 * block_size_);
  buf_.append(data);
  if (buf_.size() >= block_size_) return Flush();
  return nullptr;
}

base::ErrorPtr BufferedWriter::Flush() {
  if (failed_ || buf_.empty()) return failed_;
  failed_ = target_->Write(buf_);
  buf_.clear();
  return failed_;
}

base::Result<size_t> FdReader::Read(char* buf, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got > 0) return static_cast<size_t>(got);
    if (got == 0) return ErrEOF();
    if (errno == EINTR) continue;
    return base::MakeError(std::string("read: ") + std::strerror(errno));
  }
}

base::Result<size_t> StringReader::Read(char* buf, size_t n) {
  if (pos_ >= data_.size()) return ErrEOF();
  const size_t k = std::min(n, data_.size() - pos_);
  std::memcpy(buf, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

Reader& Stdin() {
  static FdReader in(STDIN_FILENO);
  return in;
}

Writer& Output() {
  static FdWriter out(STDOUT_FILENO);
  return out;
}

Writer& ErrOutput() {
  static FdWriter err(STDERR_FILENO);
  return err;
}

}  // namespace sdk::terminal
