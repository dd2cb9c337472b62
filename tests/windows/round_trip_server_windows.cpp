/*
 * Runs the shared round-trip server interface on a Winsock server, hidden behind a private Impl
 * that URLs and recorded requests are fetched from. Creating one also blanks the proxy variables
 * that are set, so that requests go to the test server directly. They are process-wide, so this
 * touches all code running meanwhile.
 */
#include "http/round_trip_server.h"

#include <optional>

#include "base/environment.h"
#include "winsock_server.h"

namespace httptest {
namespace {

constexpr const char* kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

}  // namespace

struct RoundTripServer::Impl {
  Impl(Mode mode, std::string answer)
      : server(mode == Mode::kAnswer   ? wintest::WinsockServer::Mode::kAnswer
               : mode == Mode::kSilent ? wintest::WinsockServer::Mode::kSilent
                                       : wintest::WinsockServer::Mode::kDrop,
               std::move(answer)) {
    // An empty variable is no proxy (proxy_environment.h); the old values
    // come back at the end.
    for (const char* name : kProxyVariables) {
      // One entry per name in the array's order, since the destructor pairs them by index; nullopt
      // marks a variable found unset, which is left alone.
      saved.push_back(base::GetEnv(name));
      if (saved.back()) (void)base::SetEnv(name, "");
    }
  }
  ~Impl() {
    for (std::size_t i = 0; i < saved.size(); ++i) {
      if (saved[i]) (void)base::SetEnv(kProxyVariables[i], *saved[i]);
    }
  }
  wintest::WinsockServer server;
  std::vector<std::optional<std::string>> saved;
};

RoundTripServer::RoundTripServer(Mode mode, std::string answer)
    : impl_(std::make_unique<Impl>(mode, std::move(answer))) {}
RoundTripServer::~RoundTripServer() = default;

std::string RoundTripServer::URL(const std::string& path_and_query) const {
  return impl_->server.URL(path_and_query);
}

std::vector<SeenRequest> RoundTripServer::requests() const {
  std::vector<SeenRequest> out;
  // Splits the raw heads anew on each call.
  for (const auto& r : impl_->server.requests()) out.push_back(SplitHead(r.head, r.body, r.connection));
  return out;
}

int RefusingPort() { return wintest::ClosedPort(); }

}  // namespace httptest
