/*
 * Renders HTTP requests and responses as message text and prints them as trace entries.
 * TraceRequest and TraceResponse have the message built by DumpRequest or DumpResponse, mask it
 * with Sanitize, pass it through Shown and print it under a coloured heading. When building fails,
 * a translated error text is printed in place of the entry. Nothing is kept between calls, so a
 * request and its response are linked only by the start time the caller passes to both.
 */
#include "sdk/trace/dump.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/ascii.h"
#include "base/format.h"
#include "base/local_time.h"
#include "base/terminal_escape.h"
#include "sdk/i18n/i18n.h"
#include "sdk/terminal/color.h"
#include "sdk/trace/sanitize.h"

namespace sdk::trace {
namespace {

using sdk::i18n::T;

// A field value on one line: line breaks become blanks, outer blanks go.
std::string FieldValue(const std::string& v) {
  // Each line break character becomes one blank, so a value holding CR LF and more text cannot
  // begin a header line of its own in the dump.
  std::string out = v;
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  const size_t b = out.find_first_not_of(" \t");
  // A value of blanks only, or an empty one, ends here; the substr below needs a first and a last
  // character.
  if (b == std::string::npos) return "";
  const size_t e = out.find_last_not_of(" \t");
  return out.substr(b, e - b + 1);
}

void AppendFields(std::string& out, const HeaderList& header, bool skip_host) {
  // Pointers are sorted in place of copied strings; they stay valid because header is not changed
  // meanwhile.
  std::vector<const std::pair<std::string, std::string>*> fields;
  for (const auto& f : header) {
    // DumpRequest writes its Host line from the URL, so a Host field among the headers would
    // appear twice.
    if (skip_host && base::AsciiEqualFold(f.first, "Host")) continue;
    fields.push_back(&f);
  }
  // The stable sort leaves repeated names in the order they were set. Names compare byte by byte,
  // so upper case sorts before lower case.
  std::stable_sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* f : fields) {
    out += FieldValue(f->first);
    out += ": ";
    out += FieldValue(f->second);
    out += "\r\n";
  }
}

struct Target {
  std::string host;
  std::string request_uri;
};

// Splits an absolute URL into the host and what the request line shows. With host:8080/a?b=1#top
// after the scheme, host is host:8080 and request_uri is /a?b=1. A missing scheme or host is an
// error.
base::Result<Target> SplitURL(const std::string& url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos || scheme_end == 0) {
    return base::MakeError("unsupported request URL: no scheme");
  }
  const size_t auth_begin = scheme_end + 3;
  // Without a path, query or fragment the search gives npos, which min turns into the end of the
  // URL.
  const size_t auth_end = std::min(url.find_first_of("/?#", auth_begin), url.size());
  std::string authority = url.substr(auth_begin, auth_end - auth_begin);
  // User information before the last @ is cut off, so it does not reach the Host line.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (authority.empty()) return base::MakeError("unsupported request URL: no host");
  std::string rest = url.substr(auth_end);
  if (const size_t hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
  std::string path = rest.substr(0, rest.find('?'));
  // rest is longer than path only when a question mark follows, and the + 1 steps over it. A
  // question mark with nothing behind it leaves the query empty and is dropped from the uri.
  std::string query = rest.size() > path.size() ? rest.substr(path.size() + 1) : std::string();
  std::string uri = path.empty() ? "/" : path;
  if (!query.empty()) uri += "?" + query;
  return Target{authority, uri};
}

std::string StatusText(int code) {
  switch (code) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 412: return "Precondition Failed";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // A code outside the list still gets a phrase: 418 gives "status code 418".
    default: return "status code " + std::to_string(code);
  }
}

// The masked dump as the printer's destination may take it: on the terminal
// the text of the message (the service's headers and body, and the URL with
// what the service put in it) is written in visible form, so that nothing in
// it can drive the terminal; the CR LF line ends of the message form and the
// tabs stay as they are.
std::string Shown(const Printer& printer, std::string dump) {
  if (!printer.OnTerminal()) return dump;
  std::string out;
  out.reserve(dump.size());
  std::string_view rest = dump;
  // Where the next search starts within rest. It moves past a lone carriage return while rest
  // still begins before it, so that character is escaped with its surroundings.
  size_t from = 0;
  for (;;) {
    const size_t at = rest.find_first_of("\t\r", from);
    if (at == std::string_view::npos) break;
    // Number of characters to copy unescaped: 1 for a tab, 2 for CR LF, 0 for a lone carriage
    // return. For "a\rb\r\n" the first stop gives 0 and the second 2, so "a\rb" is escaped as one
    // piece and the line end is copied.
    const size_t keep = rest[at] == '\t' ? 1 : rest.compare(at, 2, "\r\n") == 0 ? 2 : 0;
    if (keep == 0) {  // a carriage return of its own is escaped with the rest
      from = at + 1;
      continue;
    }
    out += base::EscapeForTerminal(rest.substr(0, at));
    out.append(rest.substr(at, keep));
    rest.remove_prefix(at + keep);
    from = 0;
  }
  out += base::EscapeForTerminal(rest);
  return out;
}

}  // namespace

bool HidesBody(const RequestDump& req) {
  for (const auto& [name, value] : req.Header) {
    // Looks for the media type anywhere in the lower-cased value, since a boundary parameter
    // normally follows it.
    if (base::AsciiEqualFold(name, "Content-Type") && base::AsciiLower(value).find("multipart/form-data") != std::string::npos) {
      return true;
    }
  }
  return false;
}

base::Result<std::string> DumpRequest(const RequestDump& req, bool body) {
  auto target = SplitURL(req.URL);
  if (!target.ok()) return target.error();
  // A body that could not be read matters only when it is wanted; a request with a hidden body is
  // still dumped.
  if (body && req.BodyError) return req.BodyError;
  std::string out;
  out.reserve(256 + (body ? req.Body.size() : 0));
  out += req.Method.empty() ? "GET" : FieldValue(req.Method);
  out += ' ';
  out += FieldValue(target->request_uri);
  out += " HTTP/1.1\r\nHost: ";
  out += FieldValue(target->host);
  out += "\r\n";
  AppendFields(out, req.Header, true);
  out += "\r\n";
  // The body goes in unchanged, without the line break handling the fields get.
  if (body) out += req.Body;
  return out;
}

base::Result<std::string> DumpResponse(const ResponseDump& resp) {
  if (resp.BodyError) return resp.BodyError;
  std::string out;
  out.reserve(256 + resp.Body.size());
  std::string reason = FieldValue(resp.Reason);
  const std::string code = std::to_string(resp.StatusCode);
  // The reason may already start with the code: "404 Not Found" for 404 is cut to "Not Found", so
  // the code is not written twice.
  if (reason.rfind(code + " ", 0) == 0) reason.erase(0, code.size() + 1);
  out += "HTTP/1.1 " + code + " " + (reason.empty() ? StatusText(resp.StatusCode) : reason) + "\r\n";
  AppendFields(out, resp.Header, false);
  out += "\r\n";
  out += resp.Body;
  return out;
}

void TraceRequest(Printer& printer, const RequestDump& req, Clock::time_point start) {
  const bool hidden = HidesBody(req);
  auto dump = DumpRequest(req, !hidden);
  if (!dump.ok()) {
    // Printed as it stands: the failure's text is not a format.
    printer.Print(T("An error occurred while dumping request:\n{{.Error}}\n",
                    {{"Error", base::MessageOf(dump.error())}}));
    return;
  }
  // The message is masked before Shown escapes it, so Sanitize works on the original text. It is
  // passed as a value, not as the template, so percent signs in it are harmless.
  printer.Printf("\n%s [%s]\n%s\n", terminal::HeaderColor(T("REQUEST:")), FormatRFC3339(start),
                 Shown(printer, Sanitize(*dump)));
  if (hidden) printer.Println("[MULTIPART/FORM-DATA CONTENT HIDDEN]");
}

void TraceResponse(Printer& printer, const ResponseDump& resp, Clock::time_point start,
                   Clock::time_point arrival) {
  auto dump = DumpResponse(resp);
  if (!dump.ok()) {
    printer.Print(T("An error occurred while dumping response:\n{{.Error}}\n",
                    {{"Error", base::MessageOf(dump.error())}}));
    return;
  }
  printer.Printf("\n%s [%s] %s %.0fms\n%s\n", terminal::HeaderColor(T("RESPONSE:")), FormatRFC3339(arrival),
                 terminal::HeaderColor(T("Elapsed:")), ElapsedMilliseconds(start, arrival),
                 Shown(printer, Sanitize(*dump)));
}

void TraceResponse(Printer& printer, const ResponseDump& resp, Clock::time_point start) {
  // The clock is read before the dump is built, so the time spent rendering does not count as
  // elapsed.
  TraceResponse(printer, resp, start, Clock::now());
}

std::string FormatRFC3339(Clock::time_point t) {
  // floor drops the fraction towards the earlier second, also for times before 1970.
  const std::time_t secs = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm local{};
  int32_t offset_seconds = 0;
  base::LocalTime(secs, local, offset_seconds);
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out(buf, n);
  // Whole minutes; an offset of 19800 seconds gives 330 and ends as +05:30.
  long offset = offset_seconds / 60;
  if (offset == 0) return out + "Z";
  // The sign is taken before the offset is made positive, so both parts print without a minus:
  // -210 minutes becomes -03:30.
  const char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sign, offset / 60, offset % 60);
  return out + buf;
}

double ElapsedMilliseconds(Clock::time_point start, Clock::time_point end) {
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  // Whole seconds and the remainder are converted separately: 1500000000 ns gives 1 and 0.5, so
  // 1500 ms. If end lies before start, both parts are zero or negative and so is the result.
  const int64_t secs = ns / 1000000000;
  const int64_t rest = ns % 1000000000;
  return (static_cast<double>(secs) + static_cast<double>(rest) / 1e9) * 1000;
}

}  // namespace sdk::trace
