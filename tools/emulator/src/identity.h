// Users, API keys and the tokens the emulator's token service issues.
// Access tokens are three base64url segments whose middle one carries the
// claims; the emulator remembers every token it issued and accepts no other.
// Refresh tokens rotate: each one can be redeemed once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ids.h"

namespace emulator {

struct User {
  std::string apikey;
  std::string email;
  std::string iam_id;
  std::string account;         // the account id ("bss" claim), used in CRNs
  std::string ims;             // the classic infrastructure account ("ims" claim)
  std::string sub_type;        // "user" or "ServiceId"
  std::string resource_group;  // default resource group id of the account
};

nlohmann::ordered_json UserJson(const User& user);

// The token service's answer to a successful grant.
struct TokenAnswer {
  std::string access_token;
  std::string refresh_token;
  int64_t expires_in = 0;
  int64_t expiration = 0;  // whole seconds since the epoch
};

nlohmann::ordered_json TokenAnswerJson(const TokenAnswer& answer);

enum class AccessCheck { kValid, kUnknown, kExpired };

class Identity {
 public:
  // The users every fresh emulator knows (see README).
  void Seed();

  // Adds a user; fails with a reason when the API key is taken or a
  // required field is missing. Missing optional fields are derived.
  std::optional<std::string> AddUser(User user);
  const std::vector<User>& users() const { return users_; }
  const User* FindByApiKey(const std::string& apikey) const;

  TokenAnswer Issue(const User& user, int64_t now, int64_t lifetime, const std::string& issuer, IdSource& ids);

  // Redeems a refresh token: a new pair, and the old refresh token is spent.
  // Without rotate, a new access token only: the answer has no refresh
  // token and the old one stays valid. nullopt when the token is unknown,
  // spent or revoked.
  std::optional<TokenAnswer> Refresh(const std::string& refresh_token, int64_t now, int64_t lifetime,
                                     const std::string& issuer, IdSource& ids, bool rotate = true);

  // Checks an access token; on success *user names its owner.
  AccessCheck Check(const std::string& access_token, int64_t now, User* user) const;

  // Every access token issued so far stops working; with refresh_too every
  // refresh token as well.
  void ExpireAll(int64_t now, bool refresh_too);

 private:
  struct AccessRecord {
    std::string apikey;
    int64_t expires_at;
  };
  struct RefreshRecord {
    std::string apikey;
    bool spent;
  };

  std::vector<User> users_;
  std::map<std::string, AccessRecord> access_;
  std::map<std::string, RefreshRecord> refresh_;
};

}  // namespace emulator
