/*
 * Checks the trace loggers: how an entry is put together, that entries from several threads stay
 * whole, and which destination a setting selects. A setting can turn tracing off, send it to
 * standard error or name a file. To see the real destinations, the tests redirect the process's
 * error descriptor to a temporary file or read trace files from a directory made for each test.
 * Both the descriptor and the process-wide logger are shared state, so they are put back
 * afterwards.
 */
#include "sdk/trace/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace sdk::trace;
using sdk::terminal::StringWriter;

// Sends standard error to a file for the life of the object.
class CaptureStderr {
 public:
  // The process id in the name keeps test programs that run side by side apart.
  CaptureStderr() : path_(fs::temp_directory_path() / ("ox-stderr-" + std::to_string(::getpid()))) {
    // Keeps a second descriptor for the real error stream, since dup2 is about to replace
    // descriptor 2. The file's own descriptor can then be closed, because descriptor 2 still
    // refers to the file.
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~CaptureStderr() {
    Restore();
    fs::remove(path_);
  }
  std::string Text() {
    std::ifstream f(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Runs from the test and again from the destructor; the -1 set at the end makes the second call
  // do nothing.
  void Restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

 private:
  fs::path path_;
  int saved_ = -1;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class TraceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name give each test its own directory, and anything left there by an
    // earlier run is removed first.
    dir_ = fs::temp_directory_path() /
           ("ox-trace-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(LoggerTest, EntriesAreWrittenWholeWithOneLineFeed) {
  StringWriter out;
  loggerImpl log(out);
  // Print puts a space only between two neighbours that are both not strings, so "a" and 1 join
  // while 1 and 2 are parted. Println separates its values even next to a string.
  log.Print("a", 1, 2, "b");
  log.Printf("%d items in %.0fms", 3, 1.5);
  log.Println("x", 1);
  // An entry that already ends in a line feed gets no second one, whereas the empty Print below
  // still writes one.
  log.Printf("done\n");
  log.Print();
  EXPECT_EQ(out.str(), "a1 2b\n3 items in 2ms\nx 1\ndone\n\n");
  EXPECT_EQ(out.Writes(), 5u) << "one write per entry";
}

// Writes byte by byte, giving other threads every chance to cut in.
class TricklingWriter : public sdk::terminal::Writer {
 public:
  // The buffer has no lock of its own, so whole lines can only come from the logger letting one
  // entry through at a time.
  base::ErrorPtr Write(std::string_view data) override {
    for (char c : data) {
      buf_ += c;
      std::this_thread::yield();
    }
    return nullptr;
  }
  const std::string& str() const { return buf_; }

 private:
  std::string buf_;
};

TEST(LoggerTest, EntriesFromSeveralThreadsDoNotInterleave) {
  TricklingWriter out;
  loggerImpl log(out);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop goes on changing t; the logger is
    // shared by reference and outlives the threads, which are joined below.
    threads.emplace_back([&log, t] {
      for (int k = 0; k < 50; ++k) log.Printf("thread-%d entry-%d ..........", t, k);
    });
  }
  for (auto& th : threads) th.join();
  size_t lines = 0;
  size_t start = 0;
  for (size_t nl = out.str().find('\n'); nl != std::string::npos; nl = out.str().find('\n', start)) {
    const std::string line = out.str().substr(start, nl - start);
    // 27 is the length of the shortest entry, "thread-0 entry-0 " with 17 characters plus ten
    // dots.
    EXPECT_TRUE(line.rfind("thread-", 0) == 0 && line.size() >= 27 && line.substr(line.size() - 10) == "..........")
        << line;
    ++lines;
    start = nl + 1;
  }
  // Four threads with 50 entries each.
  EXPECT_EQ(lines, 200u);
}

TEST(LoggerTest, TraceSettingSelectsTheDestination) {
  for (const char* off : {"", "false", "FALSE", "False"}) {
    EXPECT_NE(std::dynamic_pointer_cast<NullLogger>(NewLogger(off)), nullptr) << off;
  }
  for (const char* on : {"true", "TRUE", "True"}) {
    auto p = NewLogger(on);
    ASSERT_NE(std::dynamic_pointer_cast<loggerImpl>(p), nullptr) << on;
    // The logger already exists at this point, but its output is still caught because descriptor 2
    // itself is redirected.
    CaptureStderr err;
    p->Printf("to %s", "stderr");
    std::dynamic_pointer_cast<PrinterCloser>(p)->Close();  // never closes the process's error stream
    p->Print("still open");
    err.Restore();
    EXPECT_EQ(err.Text(), "to stderr\nstill open\n") << on;
  }
}

TEST(LoggerTest, ProcessWideLogger) {
  // Kept so that the last line can hand the original logger back to later tests.
  auto saved = Logger();
  auto mine = std::make_shared<NullLogger>();
  SetLogger(mine);
  EXPECT_EQ(Logger(), mine);
  SetLogger(nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<NullLogger>(Logger()), nullptr) << "never left without a printer";
  SetLogger(saved);
}

TEST_F(TraceFileTest, FileIsCreatedOwnerOnlyWithTheNameAsGiven) {
  const fs::path path = dir_ / "Trace.LOG";
  // A setting that is neither an on nor an off word is taken as a file name, with its capitals
  // kept.
  auto log = NewLogger(path.string());
  log->Println("first");
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(fs::exists(dir_ / "trace.log"));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The logger is still open here, so the entry must reach the file without waiting for a close.
  EXPECT_EQ(ReadFile(path), "first\n");
}

TEST_F(TraceFileTest, ExistingContentIsKeptAndEntriesAppended) {
  const fs::path path = dir_ / "trace.log";
  {
    // The block closes the stream, so its line is in the file before the loggers open it.
    std::ofstream f(path);
    f << "earlier run\n";
  }
  ::chmod(path.c_str(), 0644);
  auto a = NewFileLogger(path.string());
  // Two loggers on one file: each write must go to the current end, or "two" would overwrite
  // "one".
  auto b = NewFileLogger(path.string());
  a->Print("one");
  b->Print("two");
  a->Print("three");
  EXPECT_EQ(ReadFile(path), "earlier run\none\ntwo\nthree\n");
  EXPECT_EQ(a->Close(), nullptr);
  EXPECT_EQ(a->Close(), nullptr) << "closing twice is harmless";
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "an existing file keeps its mode";
}

TEST_F(TraceFileTest, UnopenableFileFallsBackToStandardError) {
  // The directory "missing" does not exist, so the open fails. The %s in the name must come out
  // unchanged in the message.
  const std::string path = (dir_ / "missing" / "100%s.log").string();
  // Has to start before NewLogger, which reports the failed open while it creates the logger.
  CaptureStderr err;
  auto log = NewLogger(path);
  log->Println("next entry");
  err.Restore();
  EXPECT_EQ(err.Text(), "An error occurred when creating log file '" + path + "':\nopen " + path +
                            ": No such file or directory\n\nnext entry\n");
}

}  // namespace
