/*
 * Turns one control request into one answer by comparing the path after the prefix and the method
 * with a chain of operations, the first match winning. The body is parsed before the chain, and
 * the helpers above the entry point read or change the State passed in and build the JSON answer.
 * Problems reach the client as a 400 with an error text, whether a helper returned the text or a
 * JSON type exception was caught. Reset and clearing the faults also call release_stalls, after
 * the state has been changed.
 */
#include "control_api.h"

#include "codec.h"
#include "json_text.h"
#include "seeding.h"

namespace emulator {
namespace {

HttpResponse Answer(int status, const nlohmann::ordered_json& body) {
  return HttpResponse{status, std::string(kJsonType), Dump(body), {}};
}

HttpResponse Refused(int status, const std::string& error) { return Answer(status, {{"error", error}}); }

// The body as a JSON object; an empty body counts as {}.
std::optional<nlohmann::json> Body(const HttpRequest& request) {
  // GET requests normally arrive without a body, so this lets them pass the same check as a POST
  // and lets a POST rely on its defaults.
  if (request.body.empty()) return nlohmann::json::object();
  auto body = ParseJson(request.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

// The client secret can be set through Config but is not echoed here, so neither the GET nor the
// POST answer shows it.
nlohmann::ordered_json SettingsJson(const Settings& s) {
  nlohmann::ordered_json j;
  j["page_size"] = s.page_size;
  j["token_lifetime"] = s.token_lifetime;
  j["client_id"] = s.client_id;
  j["rotate_refresh_tokens"] = s.rotate_refresh_tokens;
  return j;
}

nlohmann::ordered_json ClockJson(const Clock& clock) {
  nlohmann::ordered_json j;
  j["now"] = FormatTimestamp(clock.NowMillis());
  j["now_seconds"] = clock.NowSeconds();
  return j;
}

HttpResponse Config(State& state, const nlohmann::json& body) {
  // Changes go into a copy that is stored only at the end. A wrong type throws halfway through and
  // a range error returns early, and in both cases the live settings stay as they were, with no
  // member half applied.
  Settings next = state.settings;
  if (body.contains("page_size")) next.page_size = body.at("page_size").get<int64_t>();
  if (body.contains("token_lifetime")) next.token_lifetime = body.at("token_lifetime").get<int64_t>();
  if (body.contains("client_id")) next.client_id = body.at("client_id").get<std::string>();
  if (body.contains("client_secret")) next.client_secret = body.at("client_secret").get<std::string>();
  if (body.contains("rotate_refresh_tokens")) {
    if (!body.at("rotate_refresh_tokens").is_boolean()) {
      return Refused(400, "rotate_refresh_tokens must be true or false");
    }
    next.rotate_refresh_tokens = body.at("rotate_refresh_tokens").get<bool>();
  }
  // The ranges are checked on the merged copy, so a member missing from the body is checked with
  // its current value. Both ends are allowed: 1 and 1000 pass, 0 and 1001 are refused.
  if (next.page_size < 1 || next.page_size > 1000) return Refused(400, "page_size must be from 1 to 1000");
  if (next.token_lifetime < 1 || next.token_lifetime > 315360000) {
    return Refused(400, "token_lifetime must be from 1 to 315360000 seconds");
  }
  state.settings = next;
  return Answer(200, SettingsJson(state.settings));
}

HttpResponse AddUser(State& state, const nlohmann::json& body) {
  User user;
  user.apikey = body.value("apikey", std::string());
  user.email = body.value("email", std::string());
  user.account = body.value("account", std::string());
  user.iam_id = body.value("iam_id", std::string());
  user.ims = body.value("ims", std::string());
  user.sub_type = body.value("sub_type", std::string());
  user.resource_group = body.value("resource_group", std::string());
  // The key is copied first because the user is moved into the identity store on the next line,
  // and the key is needed afterwards to look up the stored record.
  const std::string apikey = user.apikey;
  if (const auto problem = state.identity.AddUser(std::move(user))) return Refused(400, *problem);
  // The lookup is dereferenced without a test, which relies on a successful AddUser having made
  // the user findable by this key.
  return Answer(201, UserJson(*state.identity.FindByApiKey(apikey)));
}

nlohmann::ordered_json UsersJson(const State& state) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& u : state.identity.users()) list.push_back(UserJson(u));
  return {{"users", list}};
}

nlohmann::ordered_json FaultsJson(const State& state) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& f : state.faults.faults()) list.push_back(FaultJson(f));
  return {{"faults", list}};
}

}  // namespace

HttpResponse HandleControl(State& state, const HttpRequest& request, const std::function<void()>& release_stalls) {
  // The prefix is cut off by length and not compared, so the caller must pass only paths that
  // start with it. For example, /_emulator/tokens/expire leaves tokens/expire.
  const std::string what = request.path.substr(std::string("/_emulator/").size());
  const std::string& m = request.method;
  const auto body = Body(request);
  if (!body) return Refused(400, "the body must be a JSON object");
  // Operations can read members without checking types first: value() gives the default for an
  // absent member but throws for one of the wrong type, and the handler below turns that into a
  // 400.
  try {
    if (what == "health" && m == "GET") return Answer(200, {{"status", "ok"}, {"base_url", state.base_url}});
    if (what == "reset" && m == "POST") {
      state.Reset();
      release_stalls();
      return Answer(200, {{"status", "reset"}});
    }
    if (what == "config" && m == "GET") return Answer(200, SettingsJson(state.settings));
    if (what == "config" && m == "POST") return Config(state, *body);
    if (what == "tokens/expire" && m == "POST") {
      state.identity.ExpireAll(state.clock.NowSeconds(), body->value("refresh", false));
      return Answer(200, {{"status", "expired"}});
    }
    if (what == "clock" && m == "GET") return Answer(200, ClockJson(state.clock));
    if (what == "clock" && m == "POST") {
      // An absent member counts as 0. Negative values are refused, so this operation cannot turn
      // the clock back.
      const int64_t seconds = body->value("advance_seconds", int64_t{0});
      if (seconds < 0) return Refused(400, "advance_seconds must not be negative");
      state.clock.Advance(seconds);
      return Answer(200, ClockJson(state.clock));
    }
    if (what == "users" && m == "GET") return Answer(200, UsersJson(state));
    if (what == "users" && m == "POST") return AddUser(state, *body);
    if (what == "seed" && m == "POST") {
      // The result holds either a problem text or the JSON to send, so the text is tested for
      // before the JSON is taken out.
      auto result = Seed(state, *body);
      if (const auto* problem = std::get_if<std::string>(&result)) return Refused(400, *problem);
      return Answer(201, std::get<nlohmann::ordered_json>(result));
    }
    if (what == "state" && m == "GET") return Answer(200, StateJson(state));
    if (what == "faults" && m == "GET") return Answer(200, FaultsJson(state));
    if (what == "faults" && m == "POST") {
      auto fault = ParseFault(*body);
      if (const auto* problem = std::get_if<std::string>(&fault)) return Refused(400, *problem);
      // `text_base64`: the body text as base64, for bytes a JSON string cannot
      // carry (invalid UTF-8); it replaces `text`. The fault's echo shows such
      // bytes as U+FFFD.
      if (body->contains("text_base64")) {
        auto bytes = Base64Decode(body->at("text_base64").get<std::string>());
        if (!bytes) return Refused(400, "text_base64 is not base64");
        std::get<Fault>(fault).text = std::move(*bytes);
      }
      const uint64_t id = state.faults.Add(std::get<Fault>(fault));
      // The local fault still has id 0 because Add numbers its own copy. Add appends, so back() is
      // the stored fault with its id.
      return Answer(201, {{"id", id}, {"fault", FaultJson(state.faults.faults().back())}});
    }
    if (what == "faults" && m == "DELETE") {
      state.faults.Clear();
      // The queue is emptied before the held requests are woken; in the other order a woken
      // request could run while the old faults were still queued.
      release_stalls();
      return Answer(200, {{"status", "cleared"}});
    }
    if (what == "requests" && m == "GET") return Answer(200, state.log.Json());
    if (what == "requests" && m == "DELETE") {
      state.log.Clear();
      return Answer(200, {{"status", "cleared"}});
    }
  } catch (const nlohmann::json::exception& e) {
    return Refused(400, std::string("a member has the wrong type: ") + e.what());
  }
  // A known operation with an unsupported method also ends here, so DELETE on config gives 404 and
  // not 405.
  return Refused(404, "no control operation " + m + " " + request.path);
}

}  // namespace emulator
