#include "http/round_trip_server.h"

#include "http/http_test_env.h"
#include "http/loopback_server.h"

namespace httptest {

struct RoundTripServer::Impl {
  Impl(Mode mode, std::string answer)
      : server(
            [mode, answer = std::move(answer)](const ReceivedRequest&) {
              return mode == Mode::kAnswer ? answer : std::string();
            },
            mode == Mode::kSilent ? LoopbackServer::Mode::kSilent : LoopbackServer::Mode::kAnswer) {}
  NoProxyEnv env;
  LoopbackServer server;
};

RoundTripServer::RoundTripServer(Mode mode, std::string answer)
    : impl_(std::make_unique<Impl>(mode, std::move(answer))) {}
RoundTripServer::~RoundTripServer() = default;

std::string RoundTripServer::URL(const std::string& path_and_query) const {
  return impl_->server.BaseURL() + path_and_query;
}

std::vector<SeenRequest> RoundTripServer::requests() const {
  std::vector<SeenRequest> out;
  for (const auto& r : impl_->server.requests()) out.push_back(SplitHead(r.head, r.body, r.connection));
  return out;
}

int RefusingPort() { return ClosedPort(); }

}  // namespace httptest
