// Claims carried in the stored access tokens (three-segment tokens of the
// JSON Web Token form, stored with their type in front: "bearer <token>").
#pragma once

#include <string>

#include "base/error.h"
#include "sdk/common/types/unix_time.h"

namespace sdk::core_config {

struct AccountsInfo {
  std::string AccountID;     // "bss"
  std::string IMSAccountID;  // "ims"
  bool Valid = false;        // "valid"
};

struct IAMTokenInfo {
  std::string IAMID;       // "iam_id"
  std::string ID;          // "id"
  std::string RealmID;     // "realmid"
  std::string Identifier;  // "identifier"
  std::string Firstname;   // "given_name"
  std::string Lastname;    // "family_name"
  std::string Fullname;    // "name"
  std::string UserEmail;   // "email"
  AccountsInfo Accounts;   // "account"
  std::string Subject;     // "sub"
  std::string SubjectType; // "sub_type"
  std::string Issuer;      // "iss"
  std::string GrantType;   // "grant_type"
  std::string Scope;       // "scope"
  types::UnixTime Expiry;  // "exp"
};

struct UAATokenInfo {
  std::string Username;    // "user_name"
  std::string Email;       // "email"
  std::string UserGUID;    // "user_id"
  types::UnixTime Expiry;  // "exp"
};

// Never fail: a token that cannot be decoded gives a record with every
// field empty.
IAMTokenInfo NewIAMTokenInfo(const std::string& token);
UAATokenInfo NewUAATokenInfo(const std::string& token);

// The JSON payload of a stored token: the second "."-separated part, padding
// restored, decoded with the URL-safe base64 alphabet.
base::Result<std::string> decodeAccessToken(const std::string& token);
// URL-safe base64 after restoring the padding an unpadded text leaves out.
base::Result<std::string> base64Decode(std::string segment);

}  // namespace sdk::core_config
