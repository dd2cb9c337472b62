// ox-cli.exe loads the DLLs only requests need (WinHTTP, WS2_32, Secur32,
// Crypt32) on the first request, from the system folder: runs that send
// nothing start without them, and no start loads advapi32 (nor sechost
// beneath it). Wine's loader tells what a run loaded (WINEDEBUG=+loaddll).
// For the Windows program only (OX_E2E_WINDOWS_CLI,
// tests/e2e/windows-suites.txt); the Linux program's libcurl is checked by
// tests/unit/http/curl_library_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client_core_support.h"
#include "support/emulator.h"
#include "support/ox.h"

namespace request_dlls_test {

const std::vector<std::string> kRequestDlls = {"winhttp.dll", "ws2_32.dll", "secur32.dll", "crypt32.dll"};

// The files Wine's loader reports as loaded, lower case, one a line.
std::vector<std::string> LoadedFiles(const std::string& err) {
  std::vector<std::string> files;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    at = end + 1;
    const std::size_t loaded = line.find(":loaddll:");
    const std::size_t open = line.find("Loaded L\"");
    if (loaded == std::string::npos || open == std::string::npos) continue;
    const std::size_t close = line.find('"', open + 9);
    if (close == std::string::npos) continue;
    std::string file = line.substr(open + 9, close - open - 9);
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
    files.push_back(file);
  }
  return files;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Those the program's own process loaded: the files after the program
// itself (the wine launcher of a 64-bit program loads its own DLLs first,
// in a 32-bit start.exe); none when the program is not among them.
std::vector<std::string> ProgramsFiles(const std::vector<std::string>& files) {
  std::string name = std::filesystem::path(e2e::CliCommand().back()).filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto program = std::find_if(files.begin(), files.end(),
                                    [&](const std::string& f) { return EndsWith(f, "\\" + name); });
  if (program == files.end()) return {};
  return std::vector<std::string>(program + 1, files.end());
}

// The files among files that are one of dlls.
std::vector<std::string> DllsIn(const std::vector<std::string>& files, const std::vector<std::string>& dlls) {
  std::vector<std::string> found;
  for (const std::string& file : files) {
    for (const std::string& dll : dlls) {
      if (EndsWith(file, "\\" + dll)) found.push_back(file);
    }
  }
  return found;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s + "\n";
  return out;
}

TEST(RequestDlls, RunsThatSendNothingLoadNoneAndTheFirstRequestLoadsWinHttpFromTheSystemFolder) {
  if (!e2e::WindowsCli()) GTEST_SKIP() << "ox-cli.exe only (OX_E2E_WINDOWS_CLI)";
  e2e::Emulator emu;
  e2e::OxHome home;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();
  const std::map<std::string, std::optional<std::string>> trace = {{"WINEDEBUG", "+loaddll"}};

  // The metadata, help and a usage error, logged in: nothing is sent.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"SendMetadata"}, {"gateways", "-h"}, {"connection", "x", "--help"},
                                             {"--help"}, {"gateway"}}) {
    const auto run = home.Run(args, "", trace);
    const std::vector<std::string> files = LoadedFiles(run.err);
    ASSERT_FALSE(files.empty()) << "no loader trace for " << args.front() << ":\n" << run.err;
    EXPECT_TRUE(DllsIn(files, kRequestDlls).empty())
        << args.front() << " loaded\n" << Joined(DllsIn(files, kRequestDlls));
  }
  EXPECT_TRUE(emu.Requests().empty());

  const auto listed = home.Run({"locations"}, "", trace);
  EXPECT_EQ(listed.exit_status, 0) << listed.out;
  EXPECT_EQ(emu.Requests().size(), 1u);
  const std::vector<std::string> files = LoadedFiles(listed.err);
  const auto winhttp = std::find_if(files.begin(), files.end(),
                                    [](const std::string& f) { return EndsWith(f, "\\winhttp.dll"); });
  ASSERT_NE(winhttp, files.end()) << Joined(files);
  // The system folder as the program sees it (a 32-bit program's view of it
  // on 64-bit Windows is SysWOW64 behind the same name).
  EXPECT_TRUE(*winhttp == "c:\\\\windows\\\\system32\\\\winhttp.dll" ||
              *winhttp == "c:\\\\windows\\\\syswow64\\\\winhttp.dll")
      << *winhttp;
}

// Every start reads the host file (for its locale at least), or makes the
// folder and an empty host file; the owner checks and the owner-only access
// lists that go with them, and the names of new files, need no advapi32. So
// no run that sends nothing loads it, nor sechost, which advapi32 stands on:
// not the metadata, not help, not a command that reads, keeps and replaces a
// damaged host file, nor one that writes its trace to a file.
TEST(RequestDlls, StartsLoadNoAdvapi32WhetherTheyReadOrWriteTheHostFile) {
  if (!e2e::WindowsCli()) GTEST_SKIP() << "ox-cli.exe only (OX_E2E_WINDOWS_CLI)";
  namespace fs = std::filesystem;
  const std::vector<std::string> security_dlls = {"advapi32.dll", "sechost.dll"};
  e2e::Emulator emu;
  enum class Home { kLoggedIn, kEmpty, kNewFolder, kDamaged };
  struct Case {
    const char* name;
    Home home;
    std::vector<std::string> args;
    bool trace_file;
    int exit_status;
  };
  const Case cases[] = {
      {"metadata, logged in", Home::kLoggedIn, {"SendMetadata"}, false, 0},
      {"metadata, no host file yet", Home::kEmpty, {"SendMetadata"}, false, 0},
      {"metadata, no folder yet", Home::kNewFolder, {"SendMetadata"}, false, 0},
      {"help of a command, logged in", Home::kLoggedIn, {"gateways", "-h"}, false, 0},
      {"help of a command, no folder yet", Home::kNewFolder, {"locations", "-h"}, false, 0},
      {"a usage error, logged in", Home::kLoggedIn, {"gateway"}, false, 2},
      {"a command over a damaged host file", Home::kDamaged, {"gateways"}, false, 1},
      {"a command logged out, tracing to a file", Home::kEmpty, {"gateways"}, true, 1},
  };
  const std::string damaged = "{\"IAMToken\": \"Bearer cut";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::OxHome home;
    fs::path folder = home.dir();
    std::map<std::string, std::optional<std::string>> env = {{"WINEDEBUG", "+loaddll"}};
    switch (c.home) {
      case Home::kLoggedIn:
        home.LoginAt(emu, "demo-key");
        break;
      case Home::kEmpty:
        break;
      case Home::kNewFolder:
        folder = home.dir() / "new" / ".skyloom";
        env["SKYLOOM_CONFIG_HOME"] = e2e::CliPath(folder);
        break;
      case Home::kDamaged:
        std::ofstream(home.ConfigFile(), std::ios::binary) << damaged;
        break;
    }
    const fs::path trace = home.dir() / "trace.log";
    if (c.trace_file) env["SKYLOOM_TRACE"] = e2e::CliPath(trace);
    emu.ClearRequests();

    const auto run = home.Run(c.args, "", env);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.out;
    const std::vector<std::string> files = ProgramsFiles(LoadedFiles(run.err));
    ASSERT_FALSE(files.empty()) << "no loader trace of the program:\n" << run.err;
    EXPECT_TRUE(DllsIn(files, security_dlls).empty()) << "loaded\n" << Joined(DllsIn(files, security_dlls));
    EXPECT_TRUE(DllsIn(files, kRequestDlls).empty()) << "loaded\n" << Joined(DllsIn(files, kRequestDlls));
    EXPECT_TRUE(emu.Requests().empty());

    // What the run did with the files: a host file there, and parsed.
    std::ifstream written(folder / "config.json", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(written), {}};
    EXPECT_TRUE(nlohmann::json::accept(bytes)) << bytes;
    if (c.home == Home::kDamaged) {
      std::ifstream kept(folder / "config.json.damaged", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
    }
    EXPECT_EQ(fs::is_regular_file(trace), c.trace_file);
  }
}

// DLLs of the request DLLs' names beside the program and in the current
// folder, where the usual search looks first, are not loaded: requests, and
// the certificate probe of a refused certificate, go through the system's.
// (Planted files that are no DLL at all: loading one would fail the run.)
TEST(RequestDlls, DllsPlantedBesideTheProgramOrInTheCurrentFolderAreNotLoaded) {
  if (!e2e::WindowsCli()) GTEST_SKIP() << "ox-cli.exe only (OX_E2E_WINDOWS_CLI)";
  namespace fs = std::filesystem;
  e2e::OxHome home;
  const fs::path bin = home.dir() / "bin";
  const fs::path cwd = home.dir() / "work";
  fs::create_directories(bin);
  fs::create_directories(cwd);
  fs::copy_file(e2e::CliCommand().back(), bin / "ox-cli.exe");
  for (const fs::path& dir : {bin, cwd}) {
    for (const std::string& dll : kRequestDlls) {
      std::ofstream(dir / dll, std::ios::binary) << "MZ" << std::string(1024, '\0');
    }
  }
  auto run = [&](const std::vector<std::string>& args) {
    testsupport::ProcessOptions options;
    options.env = home.env();
    options.cwd = cwd.string();
    std::vector<std::string> argv{e2e::CliCommand().front(), (bin / "ox-cli.exe").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, options);
  };

  e2e::Emulator emu;
  home.LoginAt(emu, "demo-key");
  emu.ClearRequests();
  const auto listed = run({"locations"});
  EXPECT_EQ(listed.exit_status, 0) << listed.out << listed.err;
  EXPECT_NE(listed.out.find("OK\n"), std::string::npos) << listed.out;
  EXPECT_EQ(emu.Requests().size(), 1u);

  e2e::EmulatorOptions untrusted;
  untrusted.cert = e2e::TestCertsDir() + "/untrusted.pem";
  untrusted.key = e2e::TestCertsDir() + "/untrusted.key";
  e2e::Emulator tls(untrusted);
  home.LoginAt(tls, "demo-key");
  const auto refused = run({"locations"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_NE(refused.out.find("Received invalid SSL certificate from 127.0.0.1:" + std::to_string(tls.port()) +
                             " - unknown authority\n"),
            std::string::npos)
      << refused.out << refused.err;
}

}  // namespace request_dlls_test
