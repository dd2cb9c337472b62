/*
 * Picks the process's translation function and translates through it. Init loads the SDK's en_US
 * catalogue and binds it, while Tfunc goes through the requested locales in order and loads the
 * first catalogue that matches, with en_US as the fallback. T calls whatever BindT stored last.
 * BindT changes that function without a lock, so it belongs before other threads call T. A
 * catalogue that cannot be loaded ends the process through Fatal.
 */
#include "sdk/i18n/i18n.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "sdk/i18n/language.h"
#include "sdk/resources/resources.h"

namespace sdk::i18n {
namespace {

constexpr const char* kDefaultResource = "i18n/resources/en_US.all.json";
constexpr const char* kDefaultTag = "en-us";
constexpr std::string_view kSuffix = ".all.json";

// Stands in until something is bound: the id serves as the text, with placeholders filled only
// when args are given.
TranslateFunc Unbound() {
  return [](const std::string& id, const Args* args) { return args ? RenderPlaceholders(id, *args) : id; };
}

TranslateFunc& Bound() {
  static TranslateFunc f = Unbound();
  return f;
}

TranslateFunc MustBind(const std::string& tag) {
  auto f = DefaultBundle().Tfunc(tag);
  // Fatal does not return, so the dereference below is reached only with a function.
  if (!f) Fatal(f.error()->Message());
  return *f;
}

// The en_US function, loading the SDK's en_US catalogue first when the store
// has none for en_US yet.
TranslateFunc DefaultTfunc() {
  // Loads only when needed, because loading again would give the SDK's texts a newer number and
  // let them override texts loaded since.
  if (!DefaultBundle().Tfunc(kDefaultTag)) loadAsset(kDefaultResource);
  return MustBind(kDefaultTag);
}

// "zh-tw" shares only "zh" with "zh-hant", so without this mapping it would match through "zh" and
// get zh-hans.
std::string Rename(const std::string& tag) {
  if (tag == "zh-cn" || tag == "zh-sg") return "zh-hans";
  if (tag == "zh-hk" || tag == "zh-tw") return "zh-hant";
  return tag;
}

}  // namespace

std::string T(const std::string& id) { return Bound()(id, nullptr); }
std::string T(const std::string& id, const Args& args) { return Bound()(id, &args); }
void BindT(TranslateFunc f) { Bound() = f ? std::move(f) : Unbound(); }

void Init() {
  // Loads even if en-us already has texts, so the SDK's non-empty ones replace those.
  loadAsset(kDefaultResource);
  BindT(Tfunc({"en_US"}));
}

TranslateFunc Tfunc(const std::vector<std::string>& sources) {
  TranslateFunc fallback = DefaultTfunc();
  // The table of catalogues is made only for a source that needs it (not
  // for the usual empty locale or en_US).
  std::optional<std::map<std::string, std::string>> table;
  for (const auto& source : sources) {
    if (source.empty()) continue;
    if (source == "en_US") return fallback;
    if (!table) table = supportedLocales();
    const std::map<std::string, std::string>& locales = *table;
    for (const auto& parsed : language::Parse(source)) {
      const std::string tag = Rename(parsed);
      std::vector<std::string> prefixes = language::Parents(tag);
      prefixes.push_back(tag);
      // A prefix sorts before the longer tag, so walking backwards tries the longest first:
      // "fr-ca", then "fr", which can still match a "fr-fr" catalogue.
      std::sort(prefixes.begin(), prefixes.end());
      for (auto p = prefixes.rbegin(); p != prefixes.rend(); ++p) {
        // Keys are tried in ascending order, so the bare "zh" takes zh-hans.
        for (const auto& [key, resource] : locales) {
          if (key.compare(0, p->size(), *p) != 0) continue;
          // Must come before MustBind, which ends the process when the store has nothing for the
          // key.
          loadAsset(resource);
          return MustBind(key);
        }
      }
    }
  }
  return fallback;
}

void loadAsset(const std::string& name) {
  // The shipped catalogues come compiled; the file's text is read only
  // for a catalogue the build did not compile.
  if (const auto* compiled = resources::CompiledAsset(name)) {
    if (auto err = DefaultBundle().AddCompiled(name, *compiled)) {
      Fatal("Could not load translations '" + name + "': " + err->Message());
    }
    return;
  }
  auto bytes = resources::Asset(name);
  if (!bytes) Fatal("Could not load asset '" + name + "': " + bytes.error()->Message());
  if (auto err = DefaultBundle().ParseTranslationFileBytes(name, *bytes)) {
    Fatal("Could not load translations '" + name + "': " + err->Message());
  }
}

std::map<std::string, std::string> supportedLocales() {
  std::map<std::string, std::string> locales;
  for (const auto& name : resources::AssetNames()) {
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    // "i18n/resources/fr_FR.all.json" ends up under the key "fr-fr"; if two names give one key,
    // the later one wins.
    std::string base = name.substr(name.find_last_of('/') + 1);
    if (base.size() > kSuffix.size() &&
        base.compare(base.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
      base.resize(base.size() - kSuffix.size());
    }
    locales[normalizeLocale(base)] = name;
  }
  return locales;
}

std::string normalizeLocale(const std::string& locale) { return language::NormalizeTag(locale); }

std::string RenderPlaceholders(const std::string& text, const Args& args) {
  if (text.find("{{") == std::string::npos) return text;
  auto out = base::tmpl::Execute(text, base::tmpl::FieldsOf(args));
  return out ? *out : out.error()->Message();
}

void Fatal(const std::string& message) {
  // Flushed first so that output already written appears before the message.
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(2);
}

}  // namespace sdk::i18n
