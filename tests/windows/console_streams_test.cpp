// The console layer's standard streams on Windows, seen from outside: a child
// run of this program writes and reads through pipes, as under a host that
// captures the plug-in's output or answers its confirmation. What a real
// console shows (attributes, echo) cannot be watched here; the translation
// behind it is tested as pure functions (sgr_attributes_test, utf16_test).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "plugin/i18n/detection/detection.h"
#include "sdk/terminal/color.h"
#include "sdk/terminal/console.h"
#include "sdk/terminal/progress_line.h"
#include "sdk/terminal/read_line.h"
#include "sdk/terminal/stream.h"
#include "sdk/terminal/ui.h"

namespace {

using namespace sdk::terminal;

constexpr const char kChildVariable[] = "OX_CONSOLE_TEST_CHILD";
// The child's own output lies between these marks; the test framework's
// report around it is not looked at.
constexpr const char kBegin[] = "\x02<<";
constexpr const char kEnd[] = ">>\x03";

std::string Between(const std::string& s) {
  const size_t b = s.find(kBegin);
  const size_t e = s.rfind(kEnd);
  if (b == std::string::npos || e == std::string::npos || e < b) return "<no marks in: " + s + ">";
  return s.substr(b + 3, e - b - 3);
}

struct ChildRun {
  DWORD status = 0;
  std::string out;
  std::string err;
};

std::string ReadAll(HANDLE h) {
  std::string got;
  char buf[4096];
  DWORD n = 0;
  while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) got.append(buf, n);
  return got;
}

// Runs this program's child test in the given mode with input on a pipe.
ChildRun RunChild(const std::string& mode, const std::string& input) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_r, in_w, out_r, out_w, err_r, err_w;
  EXPECT_TRUE(::CreatePipe(&in_r, &in_w, &inherit, 0));
  EXPECT_TRUE(::CreatePipe(&out_r, &out_w, &inherit, 0));
  EXPECT_TRUE(::CreatePipe(&err_r, &err_w, &inherit, 0));
  for (HANDLE parent_end : {in_w, out_r, err_r}) ::SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0);

  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) +
                         L"\" --gtest_also_run_disabled_tests --gtest_filter=ConsoleChild.DISABLED_Run";
  const std::wstring wmode(mode.begin(), mode.end());
  ::SetEnvironmentVariableW(L"OX_CONSOLE_TEST_CHILD", wmode.c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_r;
  si.hStdOutput = out_w;
  si.hStdError = err_w;
  PROCESS_INFORMATION pi{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &si, &pi);
  ::SetEnvironmentVariableW(L"OX_CONSOLE_TEST_CHILD", nullptr);
  ::CloseHandle(in_r);
  ::CloseHandle(out_w);
  ::CloseHandle(err_w);
  ChildRun run;
  if (!started) {
    ADD_FAILURE() << "CreateProcessW: " << ::GetLastError();
    for (HANDLE h : {in_w, out_r, err_r}) ::CloseHandle(h);
    return run;
  }
  std::thread err_reader([&] { run.err = ReadAll(err_r); });
  DWORD written = 0;
  if (!input.empty()) ::WriteFile(in_w, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  ::CloseHandle(in_w);
  run.out = ReadAll(out_r);
  err_reader.join();
  ::WaitForSingleObject(pi.hProcess, 30000);
  ::GetExitCodeProcess(pi.hProcess, &run.status);
  for (HANDLE h : {pi.hProcess, pi.hThread, out_r, err_r}) ::CloseHandle(h);
  return run;
}

// UTF-8 in every width, a line end of each kind and the colour sequences.
const std::string kPayload =
    "OK\nline\r\n\x1b[31;1mFAILED\x1b[0m\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xc3\xa9 \xf0\x9f\x98\x80\n";

// The child: what it does depends on the mode its parent gave it. It ends the
// process itself, so the test framework reports nothing after the marks.
TEST(ConsoleChild, DISABLED_Run) {
  const char* mode_value = std::getenv(kChildVariable);
  ASSERT_NE(mode_value, nullptr);
  const std::string mode = mode_value;
  Writer& out = Output();
  out.Write(kBegin);
  UINT status = 0;
  if (mode == "write") {
    out.Write(kPayload);
    // A character cut between two writes.
    out.Write("\xe6\x97");
    out.Write("\xa5\n");
    // The run-time's own writes (a message printed with fprintf, the
    // metadata document written to descriptor 1) are binary as well.
    ::_write(1, "crt\n", 4);
    ErrOutput().Write(std::string(kBegin) + kPayload + kEnd);
  } else if (mode == "confirm") {
    SetNoColor(true);
    auto [yes, err] = NewStdUI()->Confirm("Continue?");
    status = !err                                                        ? (yes ? 1 : 0)
             : err->Message() == "input must be 'y', 'n', 'yes' or 'no'" ? 2
             : err->Message() == "Could not read from input: EOF"        ? 3
                                                                         : 4;
  } else if (mode == "password") {
    SetNoColor(true);
    auto [answer, err] = NewStdUI()->AskForPassword("Secret");
    status = err ? 4 : answer == "s3 cret" ? 1 : 0;
  } else if (mode == "terminal") {
    status = (isTerminal() ? 1 : 0) | (isConsole(Stdin()) ? 2 : 0) |
             (console::Columns(console::kStdout) != 0 ? 4 : 0) |
             (ProgressLine::OnTerminal(ErrOutput().Fd()) ? 8 : 0);
  }
  out.Write(kEnd);
  ::ExitProcess(status);
}

TEST(WindowsStdStreamsTest, OutputToAPipeIsTheBytesAsWritten) {
  const ChildRun run = RunChild("write", "");
  EXPECT_EQ(run.status, 0u);
  // No CR added before the line feeds, colour sequences and UTF-8 unchanged,
  // the cut character whole.
  EXPECT_EQ(Between(run.out), kPayload + "\xe6\x97\xa5\ncrt\n");
  EXPECT_EQ(Between(run.err), kPayload);
}

TEST(WindowsStdStreamsTest, ConfirmationAnsweredThroughAPipe) {
  const struct {
    std::string input;
    DWORD status;  // 0 no, 1 yes, 2 not a yes/no answer, 3 could not read
    std::string transcript;
  } cases[] = {
      {"y\n", 1, "Continue?> y\n"},   {"y\r\n", 1, "Continue?> y\n"},  // a Windows line end
      {"\r\n", 0, "Continue?> \n"},   {" YES \n", 1, "Continue?> YES\n"},
      {"ok\n", 2, "Continue?> ok\n"}, {"y", 3, "Continue?> \n"},
  };
  for (const auto& c : cases) {
    const ChildRun run = RunChild("confirm", c.input);
    EXPECT_EQ(run.status, c.status) << c.input;
    EXPECT_EQ(Between(run.out), c.transcript) << c.input;
  }
}

TEST(WindowsStdStreamsTest, HiddenAnswerThroughAPipeIsReadAsALineAndNotEchoed) {
  const ChildRun run = RunChild("password", "s3 cret\r\n");
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(Between(run.out), "Secret> \n");
}

TEST(WindowsStdStreamsTest, PipesAreNotConsoles) {
  const ChildRun run = RunChild("terminal", "");
  EXPECT_EQ(run.status, 0u) << "1 stdout, 2 stdin, 4 columns, 8 stderr taken for a console";

  HANDLE r, w;
  ASSERT_TRUE(::CreatePipe(&r, &w, nullptr, 0));
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(r), _O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(console::IsTerminal(fd));
  EXPECT_EQ(console::Columns(fd), 0);
  EXPECT_FALSE(console::IsTerminal(-1));
  FdReader reader(fd);
  const auto hidden = readPassword(reader);
  ASSERT_FALSE(hidden.ok());
  EXPECT_EQ(hidden.error()->Message().rfind("GetConsoleMode", 0), 0u) << hidden.error()->Message();
  ::_close(fd);
  ::CloseHandle(w);
}

TEST(WindowsLocaleDetectionTest, LocaleVariablesWinOverTheUserLocale) {
  using plugin::i18n::detection::SystemLocaleDetector;
  const struct {
    const char* lc_all;
    const char* lang;
    std::string locale;
  } cases[] = {
      {nullptr, "fr_FR.UTF-8", "fr-FR"},
      {"pt_BR", "fr_FR.UTF-8", "pt-BR"},
      {"C", "fr_FR.UTF-8", ""},  // set, so it decides, as on Linux
  };
  for (const auto& c : cases) {
    const SystemLocaleDetector d([&c](const char* name) -> std::optional<std::string> {
      const char* value = std::string(name) == "LC_ALL" ? c.lc_all : std::string(name) == "LANG" ? c.lang : nullptr;
      if (value == nullptr) return std::nullopt;
      return std::string(value);
    });
    EXPECT_EQ(d.DetectLocale(), c.locale) << c.lang;
  }
}

}  // namespace
