// The Windows DLLs that only requests use, loaded on the first request.
//
// ox-cli.exe imports kernel32, msvcrt and ntdll (the owner checks of the
// configuration files, base/owner_only_windows.h) and nothing else: WinHTTP, and WS2_32, Secur32 and
// Crypt32 for the certificate probe (certificate_probe.h), cost a good part
// of a start that never sends a request (the metadata, help), as libcurl
// would on Linux (curl_library.h). The first call of LoadWinHttp() or
// LoadCertificateProbe() loads its DLLs and looks up the functions the
// callers use; the transport and the probe call those only through the
// tables below, so the linker is never given the DLLs' import libraries and
// a direct call does not link.
//
// Each DLL is loaded from the Windows system folder and nowhere else: not
// from the program's folder, the current folder or PATH, where anyone who
// can put a file there could have it run inside ox-cli (DLL planting).
// Its own dependencies are looked for there too, and so, once the first
// table is loaded, is every DLL the process loads by name afterwards (the
// process's default search becomes the system folder where Windows has
// SetDefaultDllDirectories: the system DLLs load further DLLs later).
// LoadWinHttp() loads Crypt32 and Secur32 with WinHTTP, which loads them
// later by itself for https: a later load by name finds them loaded.
//
// One way for both architectures: the export names looked up are the
// undecorated ones the DLLs export on x64 and x86 alike.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>

#include <cstring>
#include <string>
#include <utility>

#include "base/error.h"

namespace base::http {

// A DLL of the system folder, loaded for as long as the object lives.
// Move-only.
class SystemLibrary {
 public:
  // Loads `file`, a DLL name without a folder ("winhttp.dll"), from the
  // system folder only. Fails with "FILE could not be loaded from the system
  // folder (Windows error N)".
  static Result<SystemLibrary> Open(const std::string& file);

  SystemLibrary(SystemLibrary&& other) noexcept
      : module_(std::exchange(other.module_, nullptr)), file_(std::move(other.file_)) {}
  SystemLibrary& operator=(SystemLibrary&& other) noexcept;
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;
  ~SystemLibrary();

  // Sets `out` to the function the DLL exports under `name`; fails with
  // "NAME is missing from FILE" and leaves `out` alone when it has none.
  template <class F>
  ErrorPtr Find(const char* name, F& out) const {
    static_assert(sizeof(F) == sizeof(FARPROC));
    const FARPROC address = Address(name);
    if (address == nullptr) return MakeError(std::string(name) + " is missing from " + file_);
    std::memcpy(&out, &address, sizeof out);
    return nullptr;
  }

  HMODULE module() const { return module_; }

 private:
  SystemLibrary(HMODULE module, std::string file) : module_(module), file_(std::move(file)) {}
  FARPROC Address(const char* name) const;

  HMODULE module_ = nullptr;
  std::string file_;
};

// The WinHTTP functions the transport calls.
struct WinHttpApi {
  decltype(&::WinHttpOpen) WinHttpOpen = nullptr;
  decltype(&::WinHttpCloseHandle) WinHttpCloseHandle = nullptr;
  decltype(&::WinHttpSetStatusCallback) WinHttpSetStatusCallback = nullptr;
  decltype(&::WinHttpConnect) WinHttpConnect = nullptr;
  decltype(&::WinHttpOpenRequest) WinHttpOpenRequest = nullptr;
  decltype(&::WinHttpSetOption) WinHttpSetOption = nullptr;
  decltype(&::WinHttpSetTimeouts) WinHttpSetTimeouts = nullptr;
  decltype(&::WinHttpAddRequestHeaders) WinHttpAddRequestHeaders = nullptr;
  decltype(&::WinHttpSendRequest) WinHttpSendRequest = nullptr;
  decltype(&::WinHttpReceiveResponse) WinHttpReceiveResponse = nullptr;
  decltype(&::WinHttpQueryHeaders) WinHttpQueryHeaders = nullptr;
  decltype(&::WinHttpReadData) WinHttpReadData = nullptr;
};

// The functions of WS2_32, Secur32 and Crypt32 the certificate probe calls.
struct CertificateProbeApi {
  decltype(&::WSAStartup) WSAStartup = nullptr;
  decltype(&::WSACleanup) WSACleanup = nullptr;
  decltype(&::WSAGetLastError) WSAGetLastError = nullptr;
  decltype(&::getaddrinfo) getaddrinfo = nullptr;
  decltype(&::freeaddrinfo) freeaddrinfo = nullptr;
  decltype(&::socket) socket = nullptr;
  decltype(&::closesocket) closesocket = nullptr;
  decltype(&::ioctlsocket) ioctlsocket = nullptr;
  decltype(&::connect) connect = nullptr;
  decltype(&::select) select = nullptr;
  decltype(&::setsockopt) setsockopt = nullptr;
  decltype(&::send) send = nullptr;
  decltype(&::recv) recv = nullptr;

  decltype(&::AcquireCredentialsHandleW) AcquireCredentialsHandleW = nullptr;
  decltype(&::InitializeSecurityContextW) InitializeSecurityContextW = nullptr;
  decltype(&::QueryContextAttributesW) QueryContextAttributesW = nullptr;
  decltype(&::FreeContextBuffer) FreeContextBuffer = nullptr;
  decltype(&::DeleteSecurityContext) DeleteSecurityContext = nullptr;
  decltype(&::FreeCredentialsHandle) FreeCredentialsHandle = nullptr;

  decltype(&::CertGetCertificateChain) CertGetCertificateChain = nullptr;
  decltype(&::CertVerifyCertificateChainPolicy) CertVerifyCertificateChainPolicy = nullptr;
  decltype(&::CertFreeCertificateChain) CertFreeCertificateChain = nullptr;
  decltype(&::CertFreeCertificateContext) CertFreeCertificateContext = nullptr;
};

// The process-wide tables: the first call loads the DLLs and looks up every
// function; later calls return the same table or the same error (which
// names the DLL or the function that is missing). Safe to call from several
// threads. The DLLs stay loaded until the process ends.
Result<const WinHttpApi*> LoadWinHttp();
Result<const CertificateProbeApi*> LoadCertificateProbe();

}  // namespace base::http
