/*
 * Starts the service emulator as a background process and turns its HTTP interface into method
 * calls for tests. The constructor launches the program, waits for one line of output and keeps
 * that line as the base URL for later requests. Call carries the traffic: Control wraps it for the
 * /_emulator/ endpoints and throws on an unexpected status, and Login wraps it for the token
 * endpoint. The short methods pick a verb, a path, a body and the status that counts as success.
 * Stop ends the process and is also what the destructor runs.
 */
#include "support/emulator.h"

#include <httplib.h>
#include <signal.h>

#include <stdexcept>

namespace e2e {
namespace {

// Names match without regard to case, and the first match wins when a header repeats. An absent
// header and an empty one both return "", so found is what tells them apart; it may be null.
std::string HeaderOf(const std::vector<std::pair<std::string, std::string>>& headers, const std::string& name,
                     bool* found) {
  for (const auto& [k, v] : headers) {
    // Equal lengths let the loop below index both strings with the same i.
    if (k.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < k.size() && same; ++i) same = std::tolower(k[i]) == std::tolower(name[i]);
    if (same) {
      if (found != nullptr) *found = true;
      return v;
    }
  }
  if (found != nullptr) *found = false;
  return {};
}

std::string DefaultExecutable() {
#ifdef OX_EMULATOR_PATH
  return OX_EMULATOR_PATH;
#else
  return "ox-emulator";
#endif
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const { return HeaderOf(headers, name, nullptr); }

bool RecordedRequest::HasHeader(const std::string& name) const {
  bool found = false;
  HeaderOf(headers, name, &found);
  return found;
}

std::string HttpAnswer::Header(const std::string& name) const { return HeaderOf(headers, name, nullptr); }

Emulator::Emulator(EmulatorOptions options) : options_(std::move(options)) {
  // Port 0 lets the system pick a free port, so emulators running side by side do not collide. The
  // real port is learned from the printed URL.
  std::vector<std::string> argv = {options_.executable.empty() ? DefaultExecutable() : options_.executable, "--port",
                                   "0"};
  if (!options_.cert.empty()) argv.insert(argv.end(), {"--cert", options_.cert, "--key", options_.key});
  argv.insert(argv.end(), options_.args.begin(), options_.args.end());

  const auto started = std::chrono::steady_clock::now();
  process_ = std::make_unique<testsupport::BackgroundProcess>(argv);
  if (!process_->started()) throw std::runtime_error("cannot start " + argv[0]);
  const auto line = process_->ReadLine(std::chrono::seconds(20));
  startup_time_ =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  // A program that cannot be executed also ends up here: its child exits with 127, the output
  // closes and ReadLine returns nullopt.
  if (!line || line->rfind("http", 0) != 0) {
    // The throw below means ~Emulator will not run. Killing and reaping here leaves the
    // BackgroundProcess destructor nothing to wait for.
    process_->Stop(SIGKILL, std::chrono::milliseconds(1000));
    throw std::runtime_error("ox-emulator did not print its base URL (got \"" + line.value_or("") + "\")");
  }
  base_url_ = *line;
  // The port follows the last colon, so a line ending in ":40123" gives 40123. Searching from the
  // end passes over the colon after the scheme.
  port_ = std::stoi(base_url_.substr(base_url_.rfind(':') + 1));
}

Emulator::~Emulator() { Stop(); }

int Emulator::Stop(int signal_number) {
  return process_ ? process_->Stop(signal_number, std::chrono::milliseconds(5000)) : -1;
}

HttpAnswer Emulator::Call(const std::string& method, const std::string& path, const std::string& body,
                          const std::vector<std::pair<std::string, std::string>>& headers,
                          std::chrono::milliseconds timeout) {
  // A new client for each call, so no connection is carried over between calls. An HTTP error
  // status comes back as an ordinary answer; only a failed exchange leaves status at 0 and fills
  // error.
  httplib::Client client(base_url_);
  if (base_url_.rfind("https", 0) == 0) {
    if (options_.ca_file.empty()) {
      client.enable_server_certificate_verification(false);
    } else {
      client.set_ca_cert_path(options_.ca_file.c_str());
    }
  }
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(timeout);
  client.set_write_timeout(std::chrono::seconds(5));

  httplib::Request req;
  req.method = method;
  req.path = path;
  std::string content_type;
  for (const auto& [k, v] : headers) {
    // The length test keeps the index inside the literal, which has 12 characters. The type is
    // held back from req.headers because set_header below adds it, and having it in both places
    // would send it twice.
    bool is_type = k.size() == 12;
    for (size_t i = 0; i < k.size() && is_type; ++i) is_type = std::tolower(k[i]) == "content-type"[i];
    if (is_type) {
      content_type = v;
    } else {
      req.headers.emplace(k, v);
    }
  }
  // POST, PATCH and PUT carry a Content-Type even with an empty body; other methods do so only
  // when there is text to send.
  if (!body.empty() || method == "POST" || method == "PATCH" || method == "PUT") {
    req.body = body;
    req.set_header("Content-Type", content_type.empty() ? "application/json" : content_type);
  }
  HttpAnswer answer;
  auto result = client.send(req);
  if (!result) {
    answer.error = httplib::to_string(result.error());
    return answer;
  }
  answer.status = result->status;
  answer.body = result->body;
  for (const auto& [k, v] : result->headers) answer.headers.emplace_back(k, v);
  return answer;
}

nlohmann::json Emulator::Control(const std::string& method, const std::string& what, const nlohmann::json& body,
                                 int expected_status) {
  // A null body is sent as no text at all, not as the JSON word null.
  const HttpAnswer answer = Call(method, "/_emulator/" + what, body.is_null() ? "" : body.dump());
  if (answer.status != expected_status) {
    throw std::runtime_error("ox-emulator control " + method + " " + what + " answered " +
                             std::to_string(answer.status) + " " + answer.body + answer.error);
  }
  // The reply has to be JSON even for callers that drop the result, since parse throws on anything
  // else.
  return nlohmann::json::parse(answer.body);
}

void Emulator::Reset() { Control("POST", "reset", nullptr, 200); }

nlohmann::json Emulator::Seed(const nlohmann::json& doc) { return Control("POST", "seed", doc, 201); }

nlohmann::json Emulator::State() { return Control("GET", "state", nullptr, 200); }

// The nested braces build an object with one member, because nlohmann::json reads a list of pairs
// that start with strings as an object.
void Emulator::SetPageSize(int64_t page_size) { Control("POST", "config", {{"page_size", page_size}}, 200); }

void Emulator::SetTokenLifetime(int64_t seconds) { Control("POST", "config", {{"token_lifetime", seconds}}, 200); }

void Emulator::ExpireTokens(bool refresh_too) { Control("POST", "tokens/expire", {{"refresh", refresh_too}}, 200); }

void Emulator::AdvanceClock(int64_t seconds) { Control("POST", "clock", {{"advance_seconds", seconds}}, 200); }

nlohmann::json Emulator::AddUser(const nlohmann::json& user) { return Control("POST", "users", user, 201); }

uint64_t Emulator::QueueFault(const nlohmann::json& fault) {
  return Control("POST", "faults", fault, 201).at("id").get<uint64_t>();
}

void Emulator::ClearFaults() { Control("DELETE", "faults", nullptr, 200); }

std::vector<RecordedRequest> Emulator::Requests() {
  std::vector<RecordedRequest> out;
  const nlohmann::json doc = Control("GET", "requests", nullptr, 200);
  for (const auto& r : doc.at("requests")) {
    RecordedRequest rec;
    rec.method = r.at("method").get<std::string>();
    rec.path = r.at("path").get<std::string>();
    rec.query = r.at("query").get<std::string>();
    // Each header is a two-element array of name and value, so repeated names and their order are
    // kept.
    for (const auto& h : r.at("headers")) rec.headers.emplace_back(h.at(0).get<std::string>(), h.at(1).get<std::string>());
    rec.body = r.at("body").get<std::string>();
    out.push_back(std::move(rec));
  }
  return out;
}

void Emulator::ClearRequests() { Control("DELETE", "requests", nullptr, 200); }

TokenPair Emulator::Login(const std::string& apikey) {
  // The key is percent-encoded because a character such as & or + would change the meaning of the
  // form body. The explicit Content-Type replaces the JSON default of Call.
  const HttpAnswer answer =
      Call("POST", "/identity/token", "apikey=" + httplib::detail::encode_query_param(apikey) + "&grant_type=apikey",
           {{"Authorization", "Basic c2s6c2s="}, {"Content-Type", "application/x-www-form-urlencoded"}});
  if (answer.status != 200) {
    throw std::runtime_error("ox-emulator login answered " + std::to_string(answer.status) + " " + answer.body +
                             answer.error);
  }
  const auto doc = nlohmann::json::parse(answer.body);
  return {doc.at("access_token").get<std::string>(), doc.at("refresh_token").get<std::string>(),
          doc.at("expiration").get<int64_t>()};
}

}  // namespace e2e
