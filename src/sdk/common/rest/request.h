// A description of one HTTP request as plain data (method, raw URL, headers,
// query parameters, form fields, file parts, body), turned into a ready
// request by Build. Builder operations return the request so calls chain:
//
//   rest::Request req("GET", "https://host/v1/ostrel_gateways");
//   req.Query("version", "2020-03-31").Set("Authorization", token);
//   base::Result<base::http::Request> built = req.Build();
//
// A request can be built more than once (the retry after a token renewal
// relies on it); a JSON body is encoded again at every build.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/http/message.h"

namespace sdk::rest {

// One file part of a multipart body. Content is read once, at the first build.
struct File {
  std::string Name;
  std::function<base::Result<std::string>()> Content;
  std::string Type;  // empty: application/octet-stream
};

// A body given as raw bytes (sent as they are).
struct BytesBody {
  std::string bytes;
};
// A body given as text (sent as it is, not JSON-quoted).
struct TextBody {
  std::string text;
};
// A record sent as its JSON encoding; the function encodes it at each build
// (an error becomes "Invalid JSON request: ...").
struct JSONBody {
  std::function<base::Result<std::string>()> encode;
};
using Body = std::variant<std::monostate, BytesBody, TextBody, JSONBody>;

// Header map: canonical key ("Content-Type") -> values in order.
using HeaderMap = std::map<std::string, std::vector<std::string>>;
// Parameter map: key -> values in order.
using ParamMap = std::map<std::string, std::vector<std::string>>;

// "content-type" -> "Content-Type": first letter and letters after a hyphen
// upper case, the rest lower case.
std::string CanonicalHeaderKey(const std::string& key);

class Request {
 public:
  Request(std::string method, std::string raw_url);

  Request& Method(std::string m);
  Request& Add(const std::string& key, const std::string& value);
  Request& Set(const std::string& key, const std::string& value);
  Request& Query(const std::string& key, const std::string& value);
  Request& Field(const std::string& key, const std::string& value);
  Request& File(const std::string& field_name, rest::File file);
  Request& Body(rest::Body body);

  const std::string& method() const { return method_; }
  const std::string& raw_url() const { return raw_url_; }
  const HeaderMap& header() const { return header_; }
  const ParamMap& query_params() const { return query_params_; }

  // The ready request: URL with the merged, re-encoded query; form,
  // multipart or custom body; headers copied in canonical form.
  base::Result<base::http::Request> Build() const;

 private:
  std::string method_;
  std::string raw_url_;
  HeaderMap header_;
  ParamMap query_params_;
  ParamMap form_params_;
  std::map<std::string, std::vector<rest::File>> files_;
  rest::Body body_;
};

}  // namespace sdk::rest
