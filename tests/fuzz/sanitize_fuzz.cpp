// Masking of secrets in trace text. The input is split into text before and
// after a secret, and the first byte says how the secret is written: as an
// Authorization header, as a key=value parameter or as a JSON member.
//
// Property: the secret never appears in the masked text (it is made of
// letters and digits, 24 or more, and appears nowhere else in the input),
// and masking arbitrary text never crashes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "sdk/trace/sanitize.h"

namespace {

constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string SecretFrom(std::string_view bytes) {
  std::string s;
  for (char c : bytes) s += kAlnum[static_cast<unsigned char>(c) % kAlnum.size()];
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t form = in.Byte();
  const std::string_view rest = in.Rest();
  (void)sdk::trace::Sanitize(rest);  // arbitrary text

  // rest = <before> 0x00 <secret bytes> 0x00 <after>
  fuzz::Input parts(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
  const std::string before(parts.Until('\0'));
  const std::string secret = SecretFrom(parts.Until('\0'));
  const std::string after(parts.Rest());
  if (secret.size() < 24) return 0;
  if (before.find(secret) != std::string::npos || after.find(secret) != std::string::npos) return 0;

  std::string text = before;
  switch (form % 6) {
    case 0: text += "\nAuthorization: Bearer " + secret + "\n"; break;
    case 1: text += "\nX-Auth-Refresh-Token: " + secret + "\n"; break;
    case 2: text += "grant_type=password&password=" + secret + "&"; break;
    case 3: text += "refresh_token=" + secret; break;
    case 4: text += "{\"access_token\":\"" + secret + "\","; break;
    default: text += "\"apikey\": \"" + secret + "\"\n"; break;
  }
  text += after;
  const std::string masked = sdk::trace::Sanitize(text);
  fuzz::Check(masked.find(secret) == std::string::npos, "the secret is masked");
  return 0;
}
