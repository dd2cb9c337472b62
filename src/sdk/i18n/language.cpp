/*
 * Reduces locale names, from source texts or catalogue file names, to one spelling of language
 * tag, and drops those whose language is not in a fixed table. Parse and FromFileName both cut out
 * a candidate, ask HasRules about it and return it through NormalizeTag. Parents then splits such
 * a normalised tag into its shorter forms. The table is the only shared data and is constant, so
 * the functions can be called in any order.
 */
#include "sdk/i18n/language.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace sdk::i18n::language {
namespace {

// Languages with plural rules (CLDR plural rules, as the store knows them),
// sorted for binary search.
constexpr std::string_view kLanguages[] = {
    "af",  "ak",  "am",  "ar",  "ars", "as",  "asa", "ast", "az",  "be",  "bem",  "bez", "bg",  "bh",  "bm",
    "bn",  "bo",  "br",  "brx", "bs",  "ca",  "ce",  "ceb", "cgg", "chr", "ckb",  "cs",  "cy",  "da",  "de",
    "doi", "dsb", "dv",  "dz",  "ee",  "el",  "en",  "eo",  "es",  "et",  "eu",   "fa",  "ff",  "fi",  "fil",
    "fo",  "fr",  "fur", "fy",  "ga",  "gd",  "gl",  "gsw", "gu",  "guw", "gv",   "ha",  "haw", "he",  "hi",
    "hr",  "hsb", "hu",  "hy",  "ia",  "id",  "ig",  "ii",  "in",  "io",  "is",   "it",  "iu",  "iw",  "ja",
    "jbo", "jgo", "ji",  "jmc", "jv",  "jw",  "ka",  "kab", "kaj", "kcg", "kde",  "kea", "kk",  "kkj", "kl",
    "km",  "kn",  "ko",  "ks",  "ksb", "ksh", "ku",  "kw",  "ky",  "lag", "lb",   "lg",  "lkt", "ln",  "lo",
    "lt",  "lv",  "mas", "mg",  "mgo", "mk",  "ml",  "mn",  "mni", "mo",  "mr",   "ms",  "mt",  "my",  "nah",
    "naq", "nb",  "nd",  "ne",  "nl",  "nn",  "nnh", "no",  "nqo", "nr",  "nso",  "ny",  "nyn", "om",  "or",
    "os",  "pa",  "pap", "pl",  "prg", "ps",  "pt",  "rm",  "ro",  "rof", "root", "ru",  "rwk", "sah", "saq",
    "sc",  "scn", "sd",  "sdh", "se",  "seh", "ses", "sg",  "sh",  "shi", "si",   "sk",  "sl",  "sma", "smi",
    "smj", "smn", "sms", "sn",  "so",  "sq",  "sr",  "ss",  "ssy", "st",  "sv",   "sw",  "syr", "ta",  "te",
    "teo", "th",  "ti",  "tig", "tk",  "tl",  "tn",  "to",  "tr",  "ts",  "tzm",  "ug",  "uk",  "ur",  "uz",
    "ve",  "vi",  "vo",  "vun", "wa",  "wae", "wo",  "xh",  "xog", "yi",  "yo",   "yue", "zh",  "zu",
};
// HasRules uses a binary search, which misses entries in an unsorted table. A language added in
// the wrong place stops the build here.
static_assert(std::is_sorted(std::begin(kLanguages), std::end(kLanguages)));

// The casts to unsigned char matter: std::isspace is undefined for negative char values, which
// UTF-8 bytes can be.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string NormalizeTag(std::string_view tag) {
  std::string out(tag);
  for (char& c : out) {
    if (c == '_') {
      c = '-';
    } else {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

// Cuts at "_" as well as "-", so callers can ask before normalising: "FR_ca" is looked up as "fr".
// A tag that starts with a separator has an empty language and is refused.
bool HasRules(std::string_view tag) {
  const std::string lang = NormalizeTag(tag.substr(0, tag.find_first_of("-_")));
  if (lang.empty()) return false;
  return std::binary_search(std::begin(kLanguages), std::end(kLanguages), lang);
}

std::vector<std::string> Parse(std::string_view src) {
  std::vector<std::string> tags;
  size_t start = 0;
  // The "<=" admits one last empty part after a trailing separator, which is then dropped. At the
  // end of the text, start becomes size + 1 and the loop stops.
  while (start <= src.size()) {
    size_t end = src.find_first_of(",;", start);
    if (end == std::string_view::npos) end = src.size();
    const std::string_view part = Trim(src.substr(start, end - start));
    if (!part.empty() && HasRules(part)) tags.push_back(NormalizeTag(part));
    start = end + 1;
  }
  return tags;
}

std::string FromFileName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Cuts at the first dot, not the last, so "fr_FR.all.json" leaves "fr_FR".
  base = base.substr(0, base.find('.'));
  if (base.empty() || !HasRules(base)) return "";
  return NormalizeTag(base);
}

// Looks for "-" only, so the tag must already be normalised: "zh_Hans" would give no parents. The
// full tag itself is not in the result.
std::vector<std::string> Parents(std::string_view tag) {
  std::vector<std::string> out;
  for (size_t i = tag.find('-'); i != std::string_view::npos; i = tag.find('-', i + 1)) {
    out.emplace_back(tag.substr(0, i));
  }
  return out;
}

}  // namespace sdk::i18n::language
