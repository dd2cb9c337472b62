/*
 * Reads the claims out of a stored access token. The middle segment is cut out, its base64 padding
 * restored and the bytes decoded to JSON, and the named claims are then copied into a plain
 * record. Failure at any of these steps ends in an empty record, so callers see missing claims and
 * no error.
 */
#include "sdk/configuration/core_config/token_info.h"

#include <vector>

#include "base/base64.h"
#include "sdk/configuration/core_config/field_decoder.h"

namespace sdk::core_config {

base::Result<std::string> base64Decode(std::string segment) {
  // Base64 packs three bytes into four characters, so the remainder tells what is missing: the 7
  // bytes {"a":1} encode to 10 characters, 10 % 4 is 2, and "==" makes 12. A full length passes
  // unchanged.
  switch (segment.size() % 4) {
    case 2: segment += "=="; break;
    case 3: segment += "="; break;
    default: break;
  }
  return base::base64::URLDecode(segment);
}

base::Result<std::string> decodeAccessToken(const std::string& token) {
  std::vector<std::string_view> parts;
  std::string_view rest = token;
  for (;;) {
    const size_t dot = rest.find('.');
    parts.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (parts.size() < 3) return base::MakeError("the token does not have three parts");
  // A type in front needs no stripping: "bearer a.b.c" splits into "bearer a", "b" and "c".
  return base64Decode(std::string(parts[1]));
}

IAMTokenInfo NewIAMTokenInfo(const std::string& token) {
  auto payload = decodeAccessToken(token);
  if (!payload) return {};
  IAMTokenInfo info;
  auto err = DecodeRecord(*payload, "IAMTokenInfo", [&info](FieldDecoder& d) {
    d.String("iam_id", info.IAMID).String("id", info.ID).String("realmid", info.RealmID);
    d.String("identifier", info.Identifier).String("given_name", info.Firstname);
    d.String("family_name", info.Lastname).String("name", info.Fullname).String("email", info.UserEmail);
    d.Object("account", [&info](FieldDecoder& a) {
      a.String("bss", info.Accounts.AccountID).String("ims", info.Accounts.IMSAccountID);
      a.Bool("valid", info.Accounts.Valid);
    });
    d.String("sub", info.Subject).String("sub_type", info.SubjectType).String("iss", info.Issuer);
    d.String("grant_type", info.GrantType).String("scope", info.Scope).Time("exp", info.Expiry);
  });
  // info may be partly filled by now, so a fresh record is returned.
  if (err) return {};
  return info;
}

UAATokenInfo NewUAATokenInfo(const std::string& token) {
  auto payload = decodeAccessToken(token);
  if (!payload) return {};
  UAATokenInfo info;
  auto err = DecodeRecord(*payload, "UAATokenInfo", [&info](FieldDecoder& d) {
    d.String("user_name", info.Username).String("email", info.Email).String("user_id", info.UserGUID);
    d.Time("exp", info.Expiry);
  });
  if (err) return {};
  return info;
}

}  // namespace sdk::core_config
