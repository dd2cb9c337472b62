/*
 * Keeps users and their tokens in memory for the token service. Issue builds an access token,
 * pairs it with a refresh token and records both in maps keyed by the token text. Check and
 * Refresh look a token up there instead of decoding it, then find its user again through
 * FindByApiKey, because the records hold the API key and not the user. Seed starts users and
 * tokens afresh, and AddUser extends the list.
 */
#include "identity.h"

#include <algorithm>
#include <cstdio>

#include "codec.h"
#include "json_text.h"

namespace emulator {
namespace {

// A stable UUID-shaped id derived from a text (FNV-1a), for default
// resource groups of accounts added at run time.
std::string DerivedUuid(const std::string& text) {
  uint64_t h = 1469598103934665603ULL;
  for (const char c : text) {
    // The cast keeps a byte above 0x7F from being sign-extended, which would flip the upper bits
    // of the hash where char is signed.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  // The text takes 36 characters and a terminator. The groups are overlapping cuts of one 64-bit
  // hash, with a literal 4 and 8 in the places of the UUID version and variant digits.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08llx-%04llx-4%03llx-8%03llx-%012llx", static_cast<unsigned long long>(h >> 32),
                static_cast<unsigned long long>((h >> 16) & 0xFFFF), static_cast<unsigned long long>(h & 0xFFF),
                static_cast<unsigned long long>((h >> 20) & 0xFFF),
                static_cast<unsigned long long>((h * 31) & 0xFFFFFFFFFFFFULL));
  return buf;
}

}  // namespace

nlohmann::ordered_json UserJson(const User& user) {
  nlohmann::ordered_json j;
  j["apikey"] = user.apikey;
  j["email"] = user.email;
  j["iam_id"] = user.iam_id;
  j["account"] = user.account;
  j["ims"] = user.ims;
  j["sub_type"] = user.sub_type;
  j["resource_group"] = user.resource_group;
  return j;
}

nlohmann::ordered_json TokenAnswerJson(const TokenAnswer& answer) {
  nlohmann::ordered_json j;
  j["access_token"] = answer.access_token;
  if (!answer.refresh_token.empty()) j["refresh_token"] = answer.refresh_token;
  j["token_type"] = "Bearer";
  j["expires_in"] = answer.expires_in;
  j["expiration"] = answer.expiration;
  j["scope"] = "ox openid";
  return j;
}

void Identity::Seed() {
  // Tokens go together with the users, so none issued before a reseed is still accepted. The
  // initializers below are positional and must follow the field order of User.
  users_.clear();
  access_.clear();
  refresh_.clear();
  users_.push_back({"demo-key", "demo@example.com", "QVid-1000000DEM", "acct-demo", "1000001", "user",
                    "5a7c3f10-2b4e-4d6a-9c1e-0d5f8a9b1c01"});
  users_.push_back({"partner-key", "partner@example.com", "QVid-2000000PAR", "acct-partner", "2000002", "user",
                    "7e2d9a40-6c1b-4f3e-8a2d-1b6c9d0e2f02"});
}

// Returns nullopt on success. The checks come before the defaults and the list changes last, so a
// refused user leaves nothing behind.
std::optional<std::string> Identity::AddUser(User user) {
  if (user.apikey.empty()) return "apikey is required";
  if (user.account.empty()) return "account is required";
  if (FindByApiKey(user.apikey) != nullptr) return "apikey is already in use";
  // Runs before sub_type gets its default, so a user with neither sub_type nor email is refused.
  if (user.email.empty() && user.sub_type != "ServiceId") return "email is required";
  if (user.sub_type.empty()) user.sub_type = "user";
  if (user.iam_id.empty()) user.iam_id = "QVid-" + DerivedUuid(user.apikey).substr(0, 8);
  // Builds "3" plus up to six decimal digits picked from the derived id: one starting
  // 1a2b3c4d-5e6f gives 3123456.
  if (user.ims.empty()) {
    const std::string derived = DerivedUuid(user.account);
    std::string digits;
    for (const char c : derived) {
      if (c >= '0' && c <= '9') digits += c;
    }
    user.ims = "3" + digits.substr(0, std::min<size_t>(6, digits.size()));
  }
  // Depends on the account alone, so users added to one account without a group share the same
  // one.
  if (user.resource_group.empty()) user.resource_group = DerivedUuid("rg:" + user.account);
  users_.push_back(std::move(user));
  return std::nullopt;
}

// The pointer leads into users_, so do not hold it across AddUser or Seed.
const User* Identity::FindByApiKey(const std::string& apikey) const {
  for (const auto& u : users_) {
    if (u.apikey == apikey) return &u;
  }
  return nullptr;
}

TokenAnswer Identity::Issue(const User& user, int64_t now, int64_t lifetime, const std::string& issuer,
                            IdSource& ids) {
  // With now 1000 and lifetime 3600 this is 4600, used alike for the claim, the answer and the
  // access record.
  const int64_t exp = now + lifetime;
  nlohmann::ordered_json header;
  header["alg"] = "RS256";
  header["typ"] = "JWT";
  header["kid"] = "ox-emulator";
  nlohmann::ordered_json claims;
  claims["iam_id"] = user.iam_id;
  claims["id"] = user.iam_id;
  claims["realmid"] = "QVid";
  // A service id may have no email, so its iam_id stands as the subject.
  claims["sub"] = user.sub_type == "ServiceId" ? user.iam_id : user.email;
  claims["sub_type"] = user.sub_type;
  if (!user.email.empty()) claims["email"] = user.email;
  claims["account"] = {{"valid", true}, {"bss", user.account}, {"ims", user.ims}};
  claims["iat"] = now;
  claims["exp"] = exp;
  claims["iss"] = issuer;
  claims["grant_type"] = "urn:quorvel:params:oauth:grant-type:apikey";
  claims["scope"] = "ox openid";

  TokenAnswer answer;
  // The third segment is an IdSource value, not a signature computed over the other two. It sets
  // apart tokens whose claims are equal.
  answer.access_token =
      Base64UrlEncode(Dump(header)) + "." + Base64UrlEncode(Dump(claims)) + "." + ids.Next(IdKind::kAccessToken);
  answer.refresh_token = ids.Next(IdKind::kRefreshToken);
  answer.expires_in = lifetime;
  answer.expiration = exp;
  access_[answer.access_token] = {user.apikey, exp};
  refresh_[answer.refresh_token] = {user.apikey, false};
  return answer;
}

std::optional<TokenAnswer> Identity::Refresh(const std::string& refresh_token, int64_t now, int64_t lifetime,
                                             const std::string& issuer, IdSource& ids, bool rotate) {
  const auto it = refresh_.find(refresh_token);
  if (it == refresh_.end() || it->second.spent) return std::nullopt;
  const User* user = FindByApiKey(it->second.apikey);
  if (user == nullptr) return std::nullopt;
  if (rotate) {
    // The spent record stays in the map, so a second redemption finds it and is refused.
    it->second.spent = true;
    return Issue(*user, now, lifetime, issuer, ids);
  }
  TokenAnswer answer = Issue(*user, now, lifetime, issuer, ids);
  // Issue always records a refresh token. Without rotation it is removed again and blanked, which
  // makes TokenAnswerJson leave the member out; its number in the deterministic sequence is still
  // used up.
  refresh_.erase(answer.refresh_token);
  answer.refresh_token.clear();
  return answer;
}

// Writes *user only when the result is kValid.
AccessCheck Identity::Check(const std::string& access_token, int64_t now, User* user) const {
  const auto it = access_.find(access_token);
  if (it == access_.end()) return AccessCheck::kUnknown;
  // The expiry second itself is already too late: a token with expires_at 4600 passes at 4599 and
  // fails at 4600.
  if (now >= it->second.expires_at) return AccessCheck::kExpired;
  const User* owner = FindByApiKey(it->second.apikey);
  if (owner == nullptr) return AccessCheck::kUnknown;
  *user = *owner;
  return AccessCheck::kValid;
}

void Identity::ExpireAll(int64_t now, bool refresh_too) {
  // Taking the minimum never extends a token that expired earlier. Records are kept, so Check
  // reports kExpired rather than kUnknown.
  for (auto& [token, record] : access_) record.expires_at = std::min(record.expires_at, now);
  if (refresh_too) {
    for (auto& [token, record] : refresh_) record.spent = true;
  }
}

}  // namespace emulator
