// ox-cli.exe loads the DLLs only requests need (WinHTTP, WS2_32, Secur32,
// Crypt32) on the first request, from the system folder: runs that send
// nothing start without them. Wine's loader tells what a run loaded
// (WINEDEBUG=+loaddll). For the Windows program only (OX_E2E_WINDOWS_CLI,
// tests/e2e/windows-suites.txt); the Linux program's libcurl is checked by
// tests/unit/http/curl_library_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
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

std::vector<std::string> RequestDllsIn(const std::vector<std::string>& files) {
  std::vector<std::string> found;
  for (const std::string& file : files) {
    for (const std::string& dll : kRequestDlls) {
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
    EXPECT_TRUE(RequestDllsIn(files).empty()) << args.front() << " loaded\n" << Joined(RequestDllsIn(files));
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
