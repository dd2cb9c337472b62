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

std::string PlainBuilder::PopulatePath(const std::string& url) const {
  std::string out = url;
  for (const auto& [placeholder, value] : path_params) out = client::ReplacePathParam(out, placeholder, value);
  return out;
}

base::ErrorPtr PlainBuilder::PopulateRequest(sdk::rest::Request& request) const {
  for (const auto& [k, v] : query) request.Query(k, v);
  for (const auto& [k, v] : headers) request.Add(k, v);
  if (json_body) {
    request.Body(sdk::rest::JSONBody{[body = *json_body]() -> base::Result<std::string> { return body; }});
  }
  return nullptr;
}

CoreSession::CoreSession(OxHome& home, const std::string& base_url, std::shared_ptr<base::http::RoundTripper> http,
                         const std::map<std::string, std::optional<std::string>>& extra_env) {
  env_.Apply(home.env());
  env_.Apply(extra_env);
  context_ = sdk::plugin::InitPluginContext("ox-cli");
  api_ = std::make_unique<client::APIClient>(*context_, std::move(http),
                                             [b = base_url + "/v1"] { return b; });
}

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

namespace {

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

TinyProxy::TinyProxy(const std::string& dir) : log_path_(dir + "/tinyproxy.log") {
  const char* program = "/usr/bin/tinyproxy";
  if (::access(program, X_OK) != 0) throw std::runtime_error("/usr/bin/tinyproxy is missing (scripts/install-deps)");
  port_ = FreePort();
  const std::string conf = dir + "/tinyproxy.conf";
  std::ofstream(conf) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                      << "LogLevel Info\nLogFile \"" << log_path_ << "\"\n";
  const std::string console = dir + "/tinyproxy.out";
  pid_ = ::fork();
  if (pid_ == 0) {
    const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl(program, program, "-d", "-c", conf.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
  for (int i = 0; i < 500; ++i) {
    if (Accepts(port_)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  throw std::runtime_error("tinyproxy did not start: " + ReadText(console));
}

TinyProxy::~TinyProxy() {
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

std::string TinyProxy::Log() const { return ReadText(log_path_); }

std::string TestCertsDir() {
  static std::once_flag once;
  static std::string dir = (std::filesystem::temp_directory_path() / "ox-client-core-certs").string();
  std::call_once(once, [] {
    const auto r = RunProcess({std::string(OX_SOURCE_DIR) + "/scripts/make-test-certs", dir});
    if (r.exit_status != 0) throw std::runtime_error("make-test-certs failed: " + r.err);
  });
  return dir;
}

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace e2e
