/*
 * Collects the method, URL, headers, parameters, files and body through chainable setters, then
 * turns them into a sendable request in Build. Build is const and works on copies of the headers
 * and body, so the same object can be built again. It merges the query into the URL first, then
 * picks one body source: files together with form fields, form fields alone, or the custom body. A
 * failing step returns its error and no request.
 */
#include "sdk/common/rest/request.h"

#include <cctype>
#include <utility>

#include "base/format.h"
#include "base/url.h"
#include "sdk/common/rest/multipart.h"

namespace sdk::rest {
namespace {

// RFC 7230 token characters: what a header name or a method may hold.
bool TokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61, while '@' (0x40)
  // becomes 0x60 and stays just below 'a'.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool IsToken(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (!TokenChar(c)) return false;
  }
  return true;
}

// Characters that may stand in a path as written; anything else (and an
// escape that is not one) makes the path text be escaped afresh.
bool ValidPathChar(unsigned char c) {
  // These four are token characters but are not accepted in a written path; a hash, for one, would
  // start the fragment.
  if (TokenChar(c) && c != '`' && c != '^' && c != '|' && c != '#') return true;
  switch (c) {
    case '/': case '(': case ')': case ',': case ';': case '=': case ':': case '@': case '[': case ']':
      return true;
    default:
      return false;
  }
}

bool ValidEscapedPath(const std::string& raw) {
  for (size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '%') {
      // An escape needs two hexadecimal digits after the percent sign: "%2F" passes, while "%zz"
      // or a final "%2" fails the whole path.
      if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
        return false;
      }
      i += 2;
    } else if (!ValidPathChar(c)) {
      return false;
    }
  }
  return true;
}

// The path escaped segment by segment, slashes kept.
std::string EscapePath(const std::string& decoded) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t slash = decoded.find('/', start);
    // Splitting at slashes first keeps PathEscape from seeing the separators. A trailing slash
    // leaves an empty last segment, so the slash survives.
    out += base::url::PathEscape(decoded.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

// rawUrl with the query parameters merged into its own query and the whole
// query re-encoded with sorted keys. The rest of the URL keeps the text it
// was given, so escapes in the path (an identifier "ab/c" written ab%2Fc)
// survive; a path that is not validly written is escaped afresh.
base::Result<std::string> buildURL(const std::string& raw_url, const ParamMap& query_params) {
  // Without query parameters the URL goes back unparsed and its own query keeps its order, which
  // is why Build parses the result again.
  if (raw_url.empty() || query_params.empty()) return raw_url;
  auto parsed = base::url::Parse(raw_url);
  if (!parsed.ok()) return parsed.error();
  base::url::Values values = base::url::ParseQuery(parsed->raw_query);
  for (const auto& [key, list] : query_params) {
    // Parameters join values already in the URL: "?x=1" merged with x=2 holds both, 1 before 2.
    auto& merged = values[key];
    merged.insert(merged.end(), list.begin(), list.end());
  }
  std::string head = raw_url;
  std::string fragment;
  // The fragment comes off before the search for '?', since a question mark after the hash belongs
  // to the fragment.
  if (const size_t hash = head.find('#'); hash != std::string::npos) {
    fragment = head.substr(hash);
    head.erase(hash);
  }
  if (const size_t q = head.find('?'); q != std::string::npos) head.erase(q);
  // head is scheme://authority + path as written.
  size_t path_start = 0;
  if (const size_t scheme_end = head.find("://"); scheme_end != std::string::npos) {
    path_start = head.find('/', scheme_end + 3);
    if (path_start == std::string::npos) path_start = head.size();
  }
  const std::string raw_path = head.substr(path_start);
  // One unacceptable character has the whole path rebuilt from parsed->path, not just that
  // character replaced.
  if (!ValidEscapedPath(raw_path)) head = head.substr(0, path_start) + EscapePath(parsed->path);
  const std::string query = base::url::Encode(values);
  return head + (query.empty() ? "" : "?" + query) + fragment;
}

struct BuiltBody {
  std::string bytes;
  std::string content_type;  // empty: leave the header as it is
};

base::Result<BuiltBody> buildCustomBody(const rest::Body& body) {
  if (const auto* b = std::get_if<BytesBody>(&body)) return BuiltBody{b->bytes, ""};
  if (const auto* t = std::get_if<TextBody>(&body)) return BuiltBody{t->text, ""};
  if (const auto* j = std::get_if<JSONBody>(&body)) {
    if (!j->encode) return base::MakeError(base::Sprintf("Invalid JSON request: %v", "no encoder"));
    auto encoded = j->encode();
    if (!encoded.ok()) return base::MakeError(base::Sprintf("Invalid JSON request: %v", encoded.error()));
    return BuiltBody{std::move(encoded.value()), ""};
  }
  // Reached for std::monostate, the default alternative of Body: the request has no body.
  return BuiltBody{};
}

}  // namespace

std::string CanonicalHeaderKey(const std::string& key) {
  // A name that is not a valid token is left as it is.
  if (!IsToken(key)) return key;
  // "x-request-ID" becomes "X-Request-Id": a hyphen makes the next letter upper case, and the
  // letters after that are lowered.
  std::string out = key;
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    upper = c == '-';
  }
  return out;
}

Request::Request(std::string method, std::string raw_url) : method_(std::move(method)), raw_url_(std::move(raw_url)) {}

Request& Request::Method(std::string m) {
  method_ = std::move(m);
  return *this;
}

// Appends, so repeated calls with any casing of a valid name collect their values under one key;
// Set replaces them.
Request& Request::Add(const std::string& key, const std::string& value) {
  header_[CanonicalHeaderKey(key)].push_back(value);
  return *this;
}

Request& Request::Set(const std::string& key, const std::string& value) {
  header_[CanonicalHeaderKey(key)] = {value};
  return *this;
}

Request& Request::Query(const std::string& key, const std::string& value) {
  query_params_[key].push_back(value);
  return *this;
}

Request& Request::Field(const std::string& key, const std::string& value) {
  form_params_[key].push_back(value);
  return *this;
}

Request& Request::File(const std::string& field_name, rest::File file) {
  files_[field_name].push_back(std::move(file));
  return *this;
}

// Replaces an earlier body. Build does not look at it when files or form fields are present.
Request& Request::Body(rest::Body body) {
  body_ = std::move(body);
  return *this;
}

base::Result<base::http::Request> Request::Build() const {
  auto url = buildURL(raw_url_, query_params_);
  if (!url.ok()) return url.error();

  HeaderMap header = header_;
  std::string body;
  if (!files_.empty()) {
    auto multipart = buildFormMultipart(files_, form_params_);
    if (!multipart.ok()) return multipart.error();
    // Replaces a type set by the caller, because a receiver needs the boundary named here to split
    // the body.
    header["Content-Type"] = {multipart->content_type};
    body = std::move(multipart->body);
  } else if (!form_params_.empty()) {
    header["Content-Type"] = {"application/x-www-form-urlencoded"};
    body = base::url::Encode(form_params_);
  } else {
    // No content type is set for a custom body: the caller's header stands, and
    // Client::makeRequest fills in a missing one.
    auto custom = buildCustomBody(body_);
    if (!custom.ok()) return custom.error();
    body = std::move(custom->bytes);
  }

  base::http::Request out;
  out.method = method_.empty() ? "GET" : method_;
  if (!IsToken(out.method)) return base::MakeError(base::Sprintf("net/http: invalid method %q", out.method));
  // Parsed only as a check; the text in url is what goes into the request.
  auto parsed = base::url::Parse(*url);
  if (!parsed.ok()) return parsed.error();
  out.url = std::move(url.value());
  for (const auto& [key, values] : header) {
    const std::string name = CanonicalHeaderKey(key);
    for (const auto& v : values) out.headers.push_back({name, v});
  }
  out.body = std::move(body);
  return out;
}

}  // namespace sdk::rest
