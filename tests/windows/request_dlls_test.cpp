// Loading the DLLs only requests use: from the system folder and nowhere
// else, with a readable error for a DLL or a function that is missing, and
// the process-wide tables loaded once.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/http/request_dlls_windows.h"

namespace base::http {
namespace {

namespace fs = std::filesystem;

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, n);
}

std::wstring ModuleFile(HMODULE module) {
  wchar_t file[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(module, file, MAX_PATH);
  return std::wstring(file, n);
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(::towlower(c));
  return s;
}

TEST(SystemLibrary, RefusalsNameWhatIsMissing) {
  struct Case {
    const char* file;
    const char* expected;
  };
  for (const Case& c : {
           Case{"ox-test-absent.dll", "ox-test-absent.dll could not be loaded from the system folder (Windows error "},
           // A folder in the name would make it a path outside the system folder.
           Case{"..\\kernel32.dll", "..\\kernel32.dll could not be loaded from the system folder (Windows error "},
           Case{"C:kernel32.dll", "C:kernel32.dll could not be loaded from the system folder (Windows error "},
           Case{"", " could not be loaded from the system folder (Windows error "},
       }) {
    auto lib = SystemLibrary::Open(c.file);
    ASSERT_FALSE(lib.ok()) << c.file;
    EXPECT_EQ(MessageOf(lib.error()).rfind(c.expected, 0), 0u) << MessageOf(lib.error());
  }

  auto kernel = SystemLibrary::Open("kernel32.dll");
  ASSERT_TRUE(kernel.ok()) << MessageOf(kernel.error());
  decltype(&::GetTickCount) found = nullptr;
  const ErrorPtr missing = kernel->Find("OxNoSuchFunction", found);
  EXPECT_EQ(MessageOf(missing), "OxNoSuchFunction is missing from kernel32.dll");
  EXPECT_EQ(found, nullptr);
  ASSERT_EQ(kernel->Find("GetTickCount", found), nullptr);
  EXPECT_NE(found, nullptr);
}

// A copy of a system DLL under a name the system folder does not hold,
// beside the program and in the current folder, where the usual search looks.
class PlantedDll : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = L"ox-planted-" + std::to_wstring(::GetCurrentProcessId()) + L".dll";
    here_ = fs::temp_directory_path() / (L"ox-plant-" + std::to_wstring(::GetCurrentProcessId()));
    fs::create_directories(here_);
    program_folder_ = fs::path(ModuleFile(nullptr)).parent_path();
    const fs::path source = fs::path(SystemFolder()) / L"version.dll";
    ASSERT_TRUE(fs::exists(source));
    fs::copy_file(source, here_ / name_, fs::copy_options::overwrite_existing);
    fs::copy_file(source, program_folder_ / name_, fs::copy_options::overwrite_existing);
    before_ = fs::current_path();
    fs::current_path(here_);
    // The fixture holds: a search of the program's folder finds the copy.
    HMODULE found = ::LoadLibraryExW(name_.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    ASSERT_NE(found, nullptr) << ::GetLastError();
    ::FreeLibrary(found);
  }
  void TearDown() override {
    fs::current_path(before_);
    std::error_code ec;
    fs::remove(program_folder_ / name_, ec);
    fs::remove_all(here_, ec);
  }

  std::wstring name_;
  fs::path here_, program_folder_, before_;
};

TEST_F(PlantedDll, IsNotLoadedBySystemLibrary) {
  auto lib = SystemLibrary::Open(fs::path(name_).string());
  EXPECT_FALSE(lib.ok()) << Lower(ModuleFile(lib.ok() ? lib->module() : nullptr)).c_str();
}

// Once WinHTTP is loaded, the process loads nothing by name from outside the
// system folder: neither do the system's DLLs when they load more.
TEST_F(PlantedDll, IsNotFoundByTheProcesssSearchOnceWinHttpIsLoaded) {
  ASSERT_TRUE(LoadWinHttp().ok());
  HMODULE planted = ::LoadLibraryW(name_.c_str());
  EXPECT_EQ(planted, nullptr) << Lower(ModuleFile(planted)).c_str();
  if (planted != nullptr) ::FreeLibrary(planted);
  // What the system folder holds still loads by name.
  HMODULE version = ::LoadLibraryW(L"version.dll");
  EXPECT_NE(version, nullptr) << ::GetLastError();
  if (version != nullptr) ::FreeLibrary(version);
}

TEST(RequestDlls, TablesLoadOnceFromTheSystemFolder) {
  auto winhttp = LoadWinHttp();
  ASSERT_TRUE(winhttp.ok()) << MessageOf(winhttp.error());
  auto again = LoadWinHttp();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*winhttp, *again);
  EXPECT_NE((*winhttp)->WinHttpReadData, nullptr);

  auto probe = LoadCertificateProbe();
  ASSERT_TRUE(probe.ok()) << MessageOf(probe.error());
  EXPECT_NE((*probe)->CertFreeCertificateContext, nullptr);
  EXPECT_NE((*probe)->recv, nullptr);

  const std::wstring system = Lower(SystemFolder()) + L"\\";
  for (const wchar_t* dll : {L"winhttp.dll", L"ws2_32.dll", L"secur32.dll", L"crypt32.dll"}) {
    const std::wstring file = Lower(ModuleFile(::GetModuleHandleW(dll)));
    EXPECT_EQ(file, system + dll);
  }

  // The table's functions are the ones the DLL exports (and callable with
  // this architecture's calling convention).
  HINTERNET session = (*winhttp)->WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                              WINHTTP_NO_PROXY_BYPASS, 0);
  ASSERT_NE(session, nullptr) << ::GetLastError();
  EXPECT_TRUE((*winhttp)->WinHttpCloseHandle(session));
}

}  // namespace
}  // namespace base::http
