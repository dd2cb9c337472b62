/*
 * Takes URLs and query strings apart and joins them up again. Parse and SplitRequestURL both run
 * SplitParts, which cuts the text at its delimiters without decoding anything; Parse then
 * unescapes the path, while SplitRequestURL keeps it as written and checks host and port. Decoding
 * comes after splitting, so an escaped delimiter stays data. ParseQuery and Encode turn form
 * parameters into a map and back, through QueryUnescape and QueryEscape.
 */
#include "base/url.h"

#include <cctype>
#include <charconv>

namespace base::url {
namespace {

// The parameter is unsigned because std::isalnum is undefined for negative values, which bytes
// from 0x80 up would be in a signed char.
bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~'; }

int HexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass, so "%2541" gives "%41" and not "A". With plus_is_space false a "+"
// stays a plus, as a path needs.
Result<std::string> Unescape(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%') {
      // The length test comes first and keeps both digit reads in range: "%4" has size 2, so 0 + 2
      // >= 2 fails it. The message quotes at most three characters.
      if (i + 2 >= s.size() || HexVal(s[i + 1]) < 0 || HexVal(s[i + 2]) < 0) {
        return MakeError("invalid URL escape \"" + std::string(s.substr(i, std::min<size_t>(3, s.size() - i))) + "\"");
      }
      out += static_cast<char>(HexVal(s[i + 1]) * 16 + HexVal(s[i + 2]));
      // Skips the two digits; the loop's own ++i steps past the "%".
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

const char kHexUpper[] = "0123456789ABCDEF";

// Writes the high four bits, then the low four: "/" is 0x2F, giving digits 2 and 15, so "%2F".
void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHexUpper[c >> 4];
  out += kHexUpper[c & 15];
}

}  // namespace

std::string URL::String() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (!scheme.empty() || !host.empty()) out += "//" + host;
  out += path;
  if (!raw_query.empty()) out += "?" + raw_query;
  if (!fragment.empty()) out += "#" + fragment;
  return out;
}

std::string URL::RequestURI() const {
  std::string out = path.empty() ? "/" : path;
  if (!raw_query.empty()) out += "?" + raw_query;
  return out;
}

// Brackets are handled first because the colons inside them belong to the address: "[::1]:8080"
// gives "::1", whereas cutting at the last colon would leave the brackets on. An unclosed bracket
// returns host unchanged.
std::string URL::Hostname() const {
  if (!host.empty() && host[0] == '[') {
    const auto end = host.find(']');
    return end == std::string::npos ? host : host.substr(1, end - 1);
  }
  const auto colon = host.rfind(':');
  return colon == std::string::npos ? host : host.substr(0, colon);
}

namespace {

// The parts of `raw` as written: everything but the path goes into `u`; the
// path comes back undecoded in `raw_path`, and `query_given` tells whether a
// "?" was there (with or without a query after it).
ErrorPtr SplitParts(std::string_view raw, URL& u, std::string_view& raw_path, bool& query_given) {
  // Unsigned, so that bytes from 0x80 up don't compare as negative and get refused as control
  // characters.
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7f) return MakeError("parse \"" + std::string(raw) + "\": invalid control character in URL");
  }
  std::string_view rest = raw;
  // The fragment goes first, since a ":", "?" or "/" inside it must not count as a delimiter.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    u.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  // Scheme: letters, digits, "+", "-", "." before the first ":", starting with a letter.
  if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
    const std::string_view candidate = rest.substr(0, colon);
    // A candidate that fails this is no error unless it is empty: in "/v1/x:y" the text before the
    // colon starts with "/", so the whole stays a path.
    bool valid = !candidate.empty() && std::isalpha(static_cast<unsigned char>(candidate[0]));
    for (char c : candidate) {
      valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
    }
    if (valid) {
      u.scheme = std::string(candidate);
      // Lower case lets SplitRequestURL compare with "https" even when the text says "HTTPS".
      for (auto& ch : u.scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      rest = rest.substr(colon + 1);
    } else if (colon == 0) {
      return MakeError("parse \"" + std::string(raw) + "\": missing protocol scheme");
    }
  }
  query_given = false;
  // Cut before the authority is looked for, so that in "//host?next=/a" the slash of the query
  // doesn't end the host.
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    u.raw_query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
    query_given = true;
  }
  if (rest.substr(0, 2) == "//") {
    rest = rest.substr(2);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // Drops user information up to the last "@"; it is not kept in u.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    u.host = std::string(authority);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // A view into raw, valid only as long as the caller's text is.
  raw_path = rest;
  return nullptr;
}

}  // namespace

Result<URL> Parse(std::string_view raw) {
  URL u;
  std::string_view raw_path;
  bool query_given = false;
  if (ErrorPtr err = SplitParts(raw, u, raw_path, query_given)) return err;
  // "/a%3Fb" becomes the path "/a?b"; the query and fragment stay undecoded in u.
  auto path = Unescape(raw_path, false);
  if (!path.ok()) return path.error();
  u.path = std::move(path.value());
  return u;
}

// Uses the raw path, so "/a%2Fb" goes into the request line with its escape intact instead of
// gaining a segment.
Result<RequestTarget> SplitRequestURL(std::string_view raw) {
  URL u;
  std::string_view raw_path;
  bool query_given = false;
  if (ErrorPtr err = SplitParts(raw, u, raw_path, query_given)) return err;
  const auto malformed = [&] { return MakeError("malformed URL \"" + std::string(raw) + "\""); };
  RequestTarget t;
  t.scheme = u.scheme;
  std::string_view authority = u.host;
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return malformed();
    // For "[::1]:8080" close is 4: the host is the three characters from 1, and the port starts at
    // 6.
    t.host = std::string(authority.substr(1, close - 1));
    if (close + 1 < authority.size() && authority[close + 1] == ':') port = authority.substr(close + 2);
  } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    t.host = std::string(authority.substr(0, colon));
    port = authority.substr(colon + 1);
  } else {
    t.host = std::string(authority);
  }
  if (t.host.empty()) return malformed();
  // The default stands when no port is given, and also for a bare colon as in "host:".
  t.port = t.scheme == "https" ? 443 : 80;
  if (!port.empty()) {
    const auto r = std::from_chars(port.data(), port.data() + port.size(), t.port);
    // The end pointer catches trailing text such as "80a", and the range test catches "0", "-1"
    // and "70000".
    if (r.ec != std::errc() || r.ptr != port.data() + port.size() || t.port <= 0 || t.port > 65535) {
      return malformed();
    }
  }
  t.path_and_query = raw_path.empty() ? "/" : std::string(raw_path);
  // Tests the flag, not raw_query, so that "/x?" keeps its question mark.
  if (query_given) t.path_and_query += "?" + u.raw_query;
  return t;
}

// "a=1&a=2;b" gives a the values "1" and "2", and b one empty value.
Values ParseQuery(std::string_view query) {
  Values values;
  size_t i = 0;
  while (i <= query.size()) {
    size_t end = query.find_first_of("&;", i);
    if (end == std::string_view::npos) end = query.size();
    std::string_view pair = query.substr(i, end - i);
    i = end + 1;
    if (!pair.empty()) {
      std::string_view key = pair, value;
      // Only the first "=" separates, so "a=b=c" has the value "b=c".
      if (const auto eq = pair.find('='); eq != std::string_view::npos) {
        key = pair.substr(0, eq);
        value = pair.substr(eq + 1);
      }
      auto k = QueryUnescape(key);
      auto v = QueryUnescape(value);
      if (k.ok() && v.ok()) values[k.value()].push_back(v.value());
    }
    if (end == query.size()) break;
  }
  return values;
}

// A key with no values adds nothing; a with "1" and "x y" gives "a=1&a=x+y".
std::string Encode(const Values& values) {
  std::string out;
  for (const auto& [k, vs] : values) {  // std::map keeps keys sorted
    for (const auto& v : vs) {
      if (!out.empty()) out += '&';
      out += QueryEscape(k) + "=" + QueryEscape(v);
    }
  }
  return out;
}

// Works byte by byte, so a multi-byte character becomes several escapes. A literal "+" turns into
// "%2B", which keeps it apart from the "+" written for a blank.
std::string QueryEscape(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

Result<std::string> QueryUnescape(std::string_view s) { return Unescape(s, true); }

// A blank becomes "%20" here, as "+" stands for itself in a path. An empty text, "." and ".." come
// back unchanged, so callers must check for those themselves.
std::string PathEscape(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (Unreserved(c) || c == '$' || c == '&' || c == '+' || c == ',' || c == ':' || c == ';' || c == '=' ||
        c == '@') {
      out += static_cast<char>(c);
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

}  // namespace base::url
