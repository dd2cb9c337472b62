/*
 * Lets a test drive the real API client inside its own process. CoreSession first puts a home's
 * variables into the process environment, then builds the plug-in context, then the client on top
 * of it; PlainBuilder feeds that client from plain fields. On destruction the members go in
 * reverse, so the environment is restored last. The environment is shared by the whole process, so
 * sessions that overlap must end in the reverse order of their creation.
 */
#include "client_core_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/process.h"

namespace e2e {

// A saved null means the variable did not exist before, so it is removed again and not left behind
// as an empty one.
ProcessEnv::~ProcessEnv() {
  for (const auto& [k, v] : saved_) {
    if (v) {
      ::setenv(k.c_str(), v->c_str(), 1);
    } else {
      ::unsetenv(k.c_str());
    }
  }
}

void ProcessEnv::Set(const std::string& name, const std::optional<std::string>& value) {
  // Just the first Set of a name records the old value. A second one would otherwise save this
  // object's own value and restore that.
  if (!saved_.count(name)) {
    const char* old = std::getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

void ProcessEnv::Apply(const std::map<std::string, std::optional<std::string>>& vars) {
  for (const auto& [k, v] : vars) Set(k, v);
}

// Each replacement works on the result of the one before, in the order of path_params.
std::string PlainBuilder::PopulatePath(const std::string& url) const {
  std::string out = url;
  for (const auto& [placeholder, value] : path_params) out = client::ReplacePathParam(out, placeholder, value);
  return out;
}

base::ErrorPtr PlainBuilder::PopulateRequest(sdk::rest::Request& request) const {
  for (const auto& [k, v] : query) request.Query(k, v);
  for (const auto& [k, v] : headers) request.Add(k, v);
  // No body and an empty body differ: an empty string still sets one. The lambda owns a copy of
  // the text, so it does not depend on this builder staying alive.
  if (json_body) {
    request.Body(sdk::rest::JSONBody{[body = *json_body]() -> base::Result<std::string> { return body; }});
  }
  return nullptr;
}

CoreSession::CoreSession(OxHome& home, const std::string& base_url, std::shared_ptr<base::http::RoundTripper> http,
                         const std::map<std::string, std::optional<std::string>>& extra_env) {
  // The order matters: extra_env comes second to override the home's variables, where a null
  // removes one, and both are in place before the context is built.
  env_.Apply(home.env());
  env_.Apply(extra_env);
  context_ = sdk::plugin::InitPluginContext("ox-cli");
  api_ = std::make_unique<client::APIClient>(*context_, std::move(http),
                                             [b = base_url + "/v1"] { return b; });
}

// Binding to port 0 makes the kernel choose a free port, which getsockname reads back. The socket
// is closed before returning, so the port is not reserved for the caller.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(sa.sin_port);
}

std::string TestCertsDir() {
  static std::once_flag once;
  static std::string dir = (std::filesystem::temp_directory_path() / "ox-client-core-certs").string();
  // One successful run serves the whole process. When the script fails, the exception leaves the
  // flag unset, so the next call tries again.
  std::call_once(once, [] {
    const auto r = testsupport::RunProcess({std::string(OX_SOURCE_DIR) + "/scripts/make-test-certs", dir});
    if (r.exit_status != 0) throw std::runtime_error("make-test-certs failed: " + r.err);
  });
  return dir;
}

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// A file that cannot be opened reads as an empty text, without an error. Binary mode keeps the
// bytes as they are.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace e2e
