// The byte streams the console layer reads from and writes to: small
// interfaces with file-descriptor implementations for the process's own
// streams and in-memory ones for tests and buffering.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace sdk::terminal {

class Writer {
 public:
  virtual ~Writer() = default;
  // Writes all of data, retrying short writes; the first failure is returned.
  virtual base::ErrorPtr Write(std::string_view data) = 0;
  // The file descriptor behind the writer, or -1.
  virtual int Fd() const { return -1; }
  // The first write that failed, for a writer that keeps it (nullptr when
  // none failed or the writer keeps nothing).
  virtual base::ErrorPtr Failure() const { return nullptr; }
};

class Reader {
 public:
  virtual ~Reader() = default;
  // Reads up to n bytes into buf. End of input is the error ErrEOF(); a
  // result of 0 bytes without error means nothing was available.
  virtual base::Result<size_t> Read(char* buf, size_t n) = 0;
  // The file descriptor behind the reader, or -1.
  virtual int Fd() const { return -1; }
};

// The end-of-input error ("EOF"), recognised by identity.
const base::ErrorPtr& ErrEOF();

// A descriptor's bytes, unchanged (on Windows a C run-time descriptor,
// written with the run-time's own calls so that its append mode holds).
class FdWriter : public Writer {
 public:
  // owned: the descriptor is closed by Close() or the destructor.
  explicit FdWriter(int fd, bool owned = false) : fd_(fd), owned_(owned) {}
  ~FdWriter() override;
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;

  base::ErrorPtr Write(std::string_view data) override;
  int Fd() const override { return fd_; }
  base::ErrorPtr Failure() const override;
  // Closes an owned descriptor; nothing for a borrowed one.
  base::ErrorPtr Close();

 private:
  int fd_;
  bool owned_;
  mutable std::mutex failure_mu_;
  base::ErrorPtr failure_;
};

// Passes what is written on to another writer in blocks of at least
// block_size bytes, and the rest at Flush or destruction: a listing of many
// small tables reaches the terminal in a few system calls instead of one per
// table, byte for byte the same. The first failure of the target is kept and
// returned by every later Write and Flush; nothing is written after it.
class BufferedWriter : public Writer {
 public:
  static constexpr size_t kBlockSize = 64 * 1024;

  explicit BufferedWriter(Writer& target, size_t block_size = kBlockSize)
      : target_(&target), block_size_(block_size) {}
  ~BufferedWriter() override { Flush(); }
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  base::ErrorPtr Write(std::string_view data) override;
  // Write without a copy: room for n more bytes at the end of the buffer,
  // which the caller fills and then passes on with Commit (which flushes a
  // full block as Write does). Valid until the next call on the writer.
  char* Extend(size_t n);
  base::ErrorPtr Commit();
  base::ErrorPtr Flush();
  int Fd() const override { return target_->Fd(); }

 private:
  // Room for n more bytes, kept: the buffer is taken once at twice the block
  // size (grown by doubling, it would be copied into ever larger fresh
  // allocations, those above 128 KiB mapped and unmapped by the allocator),
  // and larger only for a write that does not fit.
  void room(size_t n);

  Writer* target_;
  size_t block_size_;
  std::unique_ptr<char[]> buf_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  base::ErrorPtr failed_;
};

class FdReader : public Reader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  base::Result<size_t> Read(char* buf, size_t n) override;
  int Fd() const override { return fd_; }

 private:
  int fd_;
};

// Collects everything written.
class StringWriter : public Writer {
 public:
  base::ErrorPtr Write(std::string_view data) override {
    buf_.append(data);
    ++writes_;
    return nullptr;
  }
  const std::string& str() const { return buf_; }
  std::string Take() { return std::exchange(buf_, {}); }
  // Number of Write calls so far.
  size_t Writes() const { return writes_; }

 private:
  std::string buf_;
  size_t writes_ = 0;
};

// Serves a fixed text, then ErrEOF().
class StringReader : public Reader {
 public:
  explicit StringReader(std::string data) : data_(std::move(data)) {}
  base::Result<size_t> Read(char* buf, size_t n) override;

 private:
  std::string data_;
  size_t pos_ = 0;
};

// The process's standard streams (descriptors 0, 1 and 2, never closed).
// POSIX (stream_posix.cpp): terminals interpret the colour sequences
// themselves, so these are the plain descriptors.
// Windows (stream_windows.cpp): the three are in binary mode (no line-end
// translation). To a file or a pipe the bytes pass unchanged; to a console,
// output is taken as UTF-8 whatever the console's code page and written as
// UTF-16, and on a console that does not interpret colour sequences they
// become text attributes (base/sgr_attributes.h), the reset restoring those
// in force at start. Input from a console is read as UTF-16 and given as
// UTF-8.
Reader& Stdin();
Writer& Output();
Writer& ErrOutput();

}  // namespace sdk::terminal
