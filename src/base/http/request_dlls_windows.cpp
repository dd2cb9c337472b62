#include "base/http/request_dlls_windows.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/wide_windows.h"

namespace base::http {
namespace {

ErrorPtr NotLoaded(const std::string& file, DWORD error) {
  return MakeError(file + " could not be loaded from the system folder (Windows error " + std::to_string(error) + ")");
}

// A table with the DLLs it came from, kept loaded.
template <class Api>
struct Loaded {
  ErrorPtr error;
  Api api;
  std::vector<SystemLibrary> libraries;
};

// The first error of a chain of look-ups, or none.
template <class... Found>
ErrorPtr FirstError(Found... found) {
  ErrorPtr first;
  ((first = first ? first : std::move(found)), ...);
  return first;
}

// From the first request on, every DLL the process loads by name comes from
// the system folder, on Windows also those the system's DLLs load later by
// themselves. (Wine's WinHTTP delay-loads Crypt32 and Secur32 through a
// search that ignores this default and begins in the program's folder:
// LoadWinHttp loads them beforehand.) Nothing else of the program loads a
// DLL. SetDefaultDllDirectories is looked up: Windows 7 without KB2533623
// lacks it, and the program must start there.
void RestrictDllSearchToSystemFolder() {
  static const bool done = [] {
    using SetDefault = BOOL(WINAPI*)(DWORD);
    SetDefault set_default = nullptr;
    const FARPROC address = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (address == nullptr) return false;
    std::memcpy(&set_default, &address, sizeof set_default);
    return set_default(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
  }();
  (void)done;
}

}  // namespace

Result<SystemLibrary> SystemLibrary::Open(const std::string& file) {
  const std::wstring name = Widen(file);
  // The system folder alone, for the DLL and everything it loads. A name
  // with a folder in it would be taken as a path: refused.
  if (file.empty() || file.find_first_of("/\\:") != std::string::npos) return NotLoaded(file, ERROR_INVALID_NAME);
  HMODULE module = ::LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  DWORD error = module == nullptr ? ::GetLastError() : 0;
  if (module == nullptr && error == ERROR_INVALID_PARAMETER) {
    // Windows 7 without KB2533623 knows no LOAD_LIBRARY_SEARCH_* flag: the
    // full path of the file in the system folder instead, its dependencies
    // looked for from there.
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return NotLoaded(file, ::GetLastError());
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    error = module == nullptr ? ::GetLastError() : 0;
  }
  if (module == nullptr) return NotLoaded(file, error);
  return SystemLibrary(module, file);
}

SystemLibrary& SystemLibrary::operator=(SystemLibrary&& other) noexcept {
  if (this != &other) {
    if (module_ != nullptr) ::FreeLibrary(module_);
    module_ = std::exchange(other.module_, nullptr);
    file_ = std::move(other.file_);
  }
  return *this;
}

SystemLibrary::~SystemLibrary() {
  if (module_ != nullptr) ::FreeLibrary(module_);
}

FARPROC SystemLibrary::Address(const char* name) const { return ::GetProcAddress(module_, name); }

Result<const WinHttpApi*> LoadWinHttp() {
  // Deliberately never destroyed, nor the DLL unloaded: WinHTTP's callbacks
  // may still run while the process ends.
  static const Loaded<WinHttpApi>* const loaded = [] {
    auto* l = new Loaded<WinHttpApi>;
    RestrictDllSearchToSystemFolder();
    auto lib = SystemLibrary::Open("winhttp.dll");
    // What WinHTTP loads later by itself for https, loaded with it from the
    // system folder, so that its later loads by name find them loaded
    // (Wine's WinHTTP delay-loads them through the usual search, which
    // begins in the program's folder whatever the process's default is).
    auto crypt = SystemLibrary::Open("crypt32.dll");
    auto secur = SystemLibrary::Open("secur32.dll");
    for (const auto* loaded_lib : {&lib, &crypt, &secur}) {
      if (!loaded_lib->ok()) {
        l->error = loaded_lib->error();
        return l;
      }
    }
    WinHttpApi& a = l->api;
    const SystemLibrary& w = *lib;
    l->error = FirstError(w.Find("WinHttpOpen", a.WinHttpOpen), w.Find("WinHttpCloseHandle", a.WinHttpCloseHandle),
                          w.Find("WinHttpSetStatusCallback", a.WinHttpSetStatusCallback),
                          w.Find("WinHttpConnect", a.WinHttpConnect), w.Find("WinHttpOpenRequest", a.WinHttpOpenRequest),
                          w.Find("WinHttpSetOption", a.WinHttpSetOption),
                          w.Find("WinHttpSetTimeouts", a.WinHttpSetTimeouts),
                          w.Find("WinHttpAddRequestHeaders", a.WinHttpAddRequestHeaders),
                          w.Find("WinHttpSendRequest", a.WinHttpSendRequest),
                          w.Find("WinHttpReceiveResponse", a.WinHttpReceiveResponse),
                          w.Find("WinHttpQueryHeaders", a.WinHttpQueryHeaders),
                          w.Find("WinHttpReadData", a.WinHttpReadData));
    if (!l->error) {
      for (auto* kept : {&lib, &crypt, &secur}) l->libraries.push_back(std::move(**kept));
    }
    return l;
  }();
  if (loaded->error) return loaded->error;
  return &loaded->api;
}

Result<const CertificateProbeApi*> LoadCertificateProbe() {
  static const Loaded<CertificateProbeApi>* const loaded = [] {
    auto* l = new Loaded<CertificateProbeApi>;
    RestrictDllSearchToSystemFolder();
    auto ws2 = SystemLibrary::Open("ws2_32.dll");
    auto secur = SystemLibrary::Open("secur32.dll");
    auto crypt = SystemLibrary::Open("crypt32.dll");
    for (const auto* loaded_lib : {&ws2, &secur, &crypt}) {
      if (!loaded_lib->ok()) {
        l->error = loaded_lib->error();
        return l;
      }
    }
    CertificateProbeApi& a = l->api;
    const SystemLibrary& s = *ws2;
    const SystemLibrary& t = *secur;
    const SystemLibrary& c = *crypt;
    l->error = FirstError(
        s.Find("WSAStartup", a.WSAStartup), s.Find("WSACleanup", a.WSACleanup),
        s.Find("WSAGetLastError", a.WSAGetLastError), s.Find("getaddrinfo", a.getaddrinfo),
        s.Find("freeaddrinfo", a.freeaddrinfo), s.Find("socket", a.socket), s.Find("closesocket", a.closesocket),
        s.Find("ioctlsocket", a.ioctlsocket), s.Find("connect", a.connect), s.Find("select", a.select),
        s.Find("setsockopt", a.setsockopt), s.Find("send", a.send), s.Find("recv", a.recv),
        t.Find("AcquireCredentialsHandleW", a.AcquireCredentialsHandleW),
        t.Find("InitializeSecurityContextW", a.InitializeSecurityContextW),
        t.Find("QueryContextAttributesW", a.QueryContextAttributesW),
        t.Find("FreeContextBuffer", a.FreeContextBuffer), t.Find("DeleteSecurityContext", a.DeleteSecurityContext),
        t.Find("FreeCredentialsHandle", a.FreeCredentialsHandle),
        c.Find("CertGetCertificateChain", a.CertGetCertificateChain),
        c.Find("CertVerifyCertificateChainPolicy", a.CertVerifyCertificateChainPolicy),
        c.Find("CertFreeCertificateChain", a.CertFreeCertificateChain),
        c.Find("CertFreeCertificateContext", a.CertFreeCertificateContext));
    if (!l->error) {
      for (auto* kept : {&ws2, &secur, &crypt}) l->libraries.push_back(std::move(**kept));
    }
    return l;
  }();
  if (loaded->error) return loaded->error;
  return &loaded->api;
}

}  // namespace base::http
