#include "sdk/trace/sanitize.h"

#include <re2/re2.h>

namespace sdk::trace {
namespace {

// Trace text holds whatever was sent or received, not always UTF-8. The
// patterns work on bytes (Latin-1), so that a byte which is not UTF-8 after
// a secret cannot stop a match and leave the secret in the clear.
RE2::Options Bytes() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  return o;
}

struct Patterns {
  RE2 header{R"re((?m)^(Authorization|X-Auth\S*): .*)re", Bytes()};
  RE2 param{R"re((?i)(password|token|apikey|passcode)=[^&]*(&|$))re", Bytes()};
  RE2 member{R"re((?i)"([^"]*(password|token|apikey)[^"_]*)":\s*"[^\,]*")re", Bytes()};
  std::string header_rewrite = std::string("\\1: ") + std::string(privateDataPlaceholder);
  std::string param_rewrite = std::string("\\1=") + std::string(privateDataPlaceholder) + "\\2";
  std::string member_rewrite = std::string("\"\\1\":\"") + std::string(privateDataPlaceholder) + "\"";
};

const Patterns& Compiled() {
  static const Patterns p;
  return p;
}

}  // namespace

std::string Sanitize(std::string_view input) {
  const Patterns& p = Compiled();
  std::string out(input);
  RE2::GlobalReplace(&out, p.header, p.header_rewrite);
  RE2::GlobalReplace(&out, p.param, p.param_rewrite);
  RE2::GlobalReplace(&out, p.member, p.member_rewrite);
  return out;
}

}  // namespace sdk::trace
