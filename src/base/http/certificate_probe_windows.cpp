// The probe calls WS2_32, Secur32 and Crypt32 only through the table of
// request_dlls_windows.h, which loads them on the first probe.
#include "base/http/certificate_probe.h"

#include <string>
#include <vector>

#include "base/http/request_dlls_windows.h"

namespace base::http {
namespace {

// Widens each char on its own without decoding, so the result is right for ASCII text only.
std::wstring WidenAscii(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Owns at most one connected socket. It keeps only a reference to the function table, which must
// therefore outlive it.
class Socket {
 public:
  explicit Socket(const CertificateProbeApi& api) : api_(api) {}
  ~Socket() {
    if (s_ != INVALID_SOCKET) api_.closesocket(s_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Connects within the time-out; receives and sends are bounded by it too.
  bool Connect(const std::string& host, int port, DWORD timeout_ms) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (api_.getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    // Tries the addresses in the resolver's order and stops at the first that connects. The
    // time-out counts per address: two silent ones at 10000 ms take up to 20 seconds.
    for (addrinfo* a = found; a != nullptr && s_ == INVALID_SOCKET; a = a->ai_next) {
      SOCKET s = api_.socket(a->ai_family, a->ai_socktype, a->ai_protocol);
      if (s == INVALID_SOCKET) continue;
      // Non-blocking, so that connect returns at once with WSAEWOULDBLOCK and select bounds the
      // wait; a blocking connect would last as long as the system's own time-out.
      u_long nonblocking = 1;
      api_.ioctlsocket(s, FIONBIO, &nonblocking);
      bool connected = api_.connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0;
      if (!connected && api_.WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        // Winsock reports a failed connect in the exception set, not the writable one. Without
        // this set a refused connection would be waited out in full.
        fd_set failed = writable;
        // Split into seconds and microseconds: 2500 ms becomes 2 and 500000.
        timeval tv{static_cast<long>(timeout_ms / 1000), static_cast<long>(timeout_ms % 1000) * 1000};
        // FD_ISSET would call WS2_32 directly: the one socket asked about
        // is in the set when the set is not empty.
        connected = api_.select(0, nullptr, &writable, &failed, &tv) == 1 && writable.fd_count == 1 &&
                    writable.fd_array[0] == s;
      }
      // Back to blocking mode, because the send and receive time-outs set below act on blocking
      // calls only.
      nonblocking = 0;
      api_.ioctlsocket(s, FIONBIO, &nonblocking);
      if (!connected) {
        api_.closesocket(s);
        continue;
      }
      const DWORD t = timeout_ms;
      api_.setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&t), sizeof t);
      api_.setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&t), sizeof t);
      s_ = s;
    }
    api_.freeaddrinfo(found);
    return s_ != INVALID_SOCKET;
  }

  bool SendAll(const void* data, unsigned long size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      // send may take only part of the data, so the loop goes on from the first byte not yet
      // taken.
      const int n = api_.send(s_, p, static_cast<int>(size), 0);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<unsigned long>(n);
    }
    return true;
  }

  // Appends what arrives; false on end, error or time-out.
  bool Receive(std::vector<char>& into) {
    char buf[16 * 1024];
    const int n = api_.recv(s_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    into.insert(into.end(), buf, buf + n);
    return true;
  }

 private:
  const CertificateProbeApi& api_;
  SOCKET s_ = INVALID_SOCKET;
};

// The server's certificate after a handshake that checks nothing (the
// checks are made below, where they can be told apart).
PCCERT_CONTEXT FetchCertificate(const CertificateProbeApi& api, Socket& socket, const std::string& host) {
  CredHandle cred{};
  SCHANNEL_CRED config{};
  config.dwVersion = SCHANNEL_CRED_VERSION;
  // Without manual validation Schannel would check the chain itself and fail the handshake,
  // leaving no certificate to examine. The second flag keeps it from picking a client certificate
  // by itself.
  config.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
  TimeStamp expiry{};
  if (api.AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &config,
                                  nullptr, nullptr, &cred, &expiry) != SEC_E_OK) {
    return nullptr;
  }
  CtxtHandle context{};
  bool have_context = false;
  std::wstring target = WidenAscii(host);
  std::vector<char> received;
  PCCERT_CONTEXT cert = nullptr;
  const ULONG wanted = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                       ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
  // Each round hands Schannel the bytes received so far, sends the token it makes and reads more
  // when needed. The first round has no input and creates the context; later rounds continue it.
  // The bound also counts rounds that only wait for more bytes, and ends a handshake that never
  // settles.
  for (int round = 0; round < 16; ++round) {
    // Schannel turns the empty second buffer into SECBUFFER_EXTRA when it leaves input unused,
    // with the number of those bytes as its size.
    SecBuffer in[2] = {{static_cast<unsigned long>(received.size()), SECBUFFER_TOKEN, received.data()},
                       {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc in_desc{SECBUFFER_VERSION, 2, in};
    SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
    SecBufferDesc out_desc{SECBUFFER_VERSION, 1, out};
    ULONG got = 0;
    const SECURITY_STATUS status = api.InitializeSecurityContextW(
        &cred, have_context ? &context : nullptr, target.data(), wanted, 0, 0, have_context ? &in_desc : nullptr, 0,
        have_context ? nullptr : &context, &out_desc, &got, &expiry);
    have_context = true;
    // The token goes out before the status is looked at, since the final step can produce one too.
    // Schannel allocated it (ISC_REQ_ALLOCATE_MEMORY), so it is freed even when sending failed.
    if (out[0].pvBuffer != nullptr) {
      const bool sent = out[0].cbBuffer == 0 || socket.SendAll(out[0].pvBuffer, out[0].cbBuffer);
      api.FreeContextBuffer(out[0].pvBuffer);
      if (!sent) break;
    }
    // Part of a TLS record is missing: the bytes so far are kept, more are appended, and the next
    // round offers the whole again.
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
      if (!socket.Receive(received)) break;
      continue;
    }
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) break;
    // What the step did not use stays for the next one.
    if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0 && in[1].cbBuffer <= received.size()) {
      // The unused bytes are the tail: with 300 received and 40 extra, the first 260 are dropped.
      received.erase(received.begin(), received.end() - static_cast<std::ptrdiff_t>(in[1].cbBuffer));
    } else {
      received.clear();
    }
    if (status == SEC_E_OK) {
      // The certificate context holds its own reference, so it outlives the security context
      // deleted below; the caller must free it.
      if (api.QueryContextAttributesW(&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK) cert = nullptr;
      break;
    }
    // Read only when nothing is left over: the leftover may already hold the next message, and
    // waiting for more could then run into the time-out.
    if (received.empty() && !socket.Receive(received)) break;
  }
  if (have_context) api.DeleteSecurityContext(&context);
  api.FreeCredentialsHandle(&cred);
  return cert;
}

// Builds the chain and maps its trust errors to flags, then asks the SSL policy about the host
// name alone. Findings add up: an expired certificate from an unknown root yields both INVALID_CA
// and CERT_DATE_INVALID. A chain that cannot be built yields 0, the same as no problem found.
unsigned long CheckCertificate(const CertificateProbeApi& api, PCCERT_CONTEXT cert, const std::string& host) {
  CERT_CHAIN_PARA chain_para{};
  chain_para.cbSize = sizeof chain_para;
  LPSTR server_auth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
  chain_para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  chain_para.RequestedUsage.Usage.cUsageIdentifier = 1;
  chain_para.RequestedUsage.Usage.rgpszUsageIdentifier = &server_auth;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  // The certificate's own store holds the intermediates the server sent, which may be needed to
  // reach a root.
  if (!api.CertGetCertificateChain(nullptr, cert, nullptr, cert->hCertStore, &chain_para, 0, nullptr, &chain)) return 0;
  unsigned long flags = 0;
  const DWORD trust = chain->TrustStatus.dwErrorStatus;
  if (trust & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) {
    flags |= WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA;
  }
  if (trust & CERT_TRUST_IS_NOT_TIME_VALID) flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID;
  if (trust & CERT_TRUST_IS_REVOKED) flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED;
  if (trust & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE;
  if (trust & (CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_CYCLIC)) {
    flags |= WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT;
  }
  // The name, with every other check left to the flags above.
  std::wstring name = WidenAscii(host);
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  constexpr DWORD kIgnoreRevocation = 0x00000080;  // SECURITY_FLAG_IGNORE_REVOCATION (wininet.h)
  // The policy reports a single error, so an expired date or unknown root could hide a wrong name
  // unless those checks are ignored here.
  ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                  SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE | kIgnoreRevocation;
  ssl.pwszServerName = name.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  // The return value says only that the policy could be evaluated; its finding is in dwError.
  if (api.CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
      status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) {
    flags |= WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID;
  }
  api.CertFreeCertificateChain(chain);
  return flags;
}

}  // namespace

unsigned long ProbeCertificateProblems(const std::string& host, int port, std::chrono::milliseconds timeout) {
  // Without the DLLs the probe cannot tell: the refusal stays unnamed.
  const auto loaded = LoadCertificateProbe();
  if (!loaded.ok()) return 0;
  const CertificateProbeApi& api = **loaded;
  WSADATA wsa;
  // From here on each path must reach WSACleanup, which balances this call.
  if (api.WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 0;
  unsigned long flags = 0;
  {
    // The inner block makes the destructor close the socket before WSACleanup runs.
    Socket socket(api);
    // A zero or negative time-out means 10000 ms here, not an endless wait.
    const DWORD ms = static_cast<DWORD>(timeout.count() > 0 ? timeout.count() : 10000);
    if (socket.Connect(host, port, ms)) {
      if (PCCERT_CONTEXT cert = FetchCertificate(api, socket, host)) {
        flags = CheckCertificate(api, cert, host);
        api.CertFreeCertificateContext(cert);
      }
    }
  }
  api.WSACleanup();
  return flags;
}

}  // namespace base::http
