/*
 * Keeps translations by language tag and answers lookups, with loading and clearing under an
 * exclusive lock and reading under a shared one. Catalogue text is merged into a language's map,
 * while compiled catalogues are appended as layers. Both take their numbers from the one counter
 * loads_, which lets FindIn decide between a map entry and a layer. A function from Tfunc runs
 * Lookup and then Translate at each call, so it sees later loads.
 */
#include "sdk/i18n/bundle.h"

#include <algorithm>
#include <mutex>

#include "sdk/i18n/catalogue_reader.h"
#include "sdk/i18n/language.h"

namespace sdk::i18n {

base::ErrorPtr Bundle::ParseTranslationFileBytes(std::string_view file_name, std::string_view bytes) {
  const std::string tag = language::FromFileName(file_name);
  if (tag.empty()) return base::MakeError("no language found in \"" + std::string(file_name) + "\"");
  auto entries = ReadCatalogue(bytes);
  if (!entries) return entries.error();
  // Taken only after the bytes have parsed, so a bad file changes nothing and parsing does not
  // hold up lookups.
  std::unique_lock lock(mu_);
  Language& language = LanguageLocked(tag);
  // Each entry gets its own number. If a file gives an id "x" as load 1 and "" as load 2, the
  // entry keeps "x" with text_loaded 1 and loaded 2.
  for (auto& [id, translation] : *entries) AddLocked(language, std::move(id), std::move(translation), ++loads_);
  return nullptr;
}

base::ErrorPtr Bundle::AddCompiled(std::string_view file_name, const CompiledCatalogue& catalogue) {
  const std::string tag = language::FromFileName(file_name);
  if (tag.empty()) return base::MakeError("no language found in \"" + std::string(file_name) + "\"");
  std::unique_lock lock(mu_);
  // One number serves the whole catalogue, since it holds each id once and needs no order within
  // itself.
  LanguageLocked(tag).layers.push_back({&catalogue, ++loads_});
  return nullptr;
}

void Bundle::AddTranslation(const std::string& tag, const std::string& id, const std::string& translation) {
  std::unique_lock lock(mu_);
  AddLocked(LanguageLocked(tag), id, translation, ++loads_);
}

// Needs mu_ held exclusively, because it may insert. The reference stays good while other
// languages are added, as std::map does not move its elements.
Bundle::Language& Bundle::LanguageLocked(const std::string& tag) {
  auto [it, inserted] = translations_.try_emplace(tag);
  if (inserted) it->second.prefixes = language::Parents(tag);
  return it->second;
}

void Bundle::AddLocked(Language& language, std::string id, std::string translation, uint64_t load) {
  Messages& messages = language.messages;
  auto it = messages.find(id);
  if (it == messages.end()) {
    // A new id is stored even with an empty text; it then counts as found, and Translate falls
    // back to the id.
    it = messages.emplace(std::move(id), Entry{std::move(translation), load, 0}).first;
  } else if (!translation.empty()) {
    it->second.text = std::move(translation);
    it->second.text_loaded = load;
  }
  // Even a load that keeps the old text makes this language the last to
  // have loaded the id, which is what a lookup through a prefix answers.
  it->second.loaded = load;
}

// A tag can be present with nothing in it, since loading a catalogue without entries still creates
// the language. Callers treat such a language as not loaded.
bool Bundle::Language::Empty() const {
  if (!messages.empty()) return false;
  return std::all_of(layers.begin(), layers.end(), [](const Layer& l) { return l.catalogue->count == 0; });
}

// The text in the result is a view into the map or the compiled table, so it may be used only
// while the caller holds mu_; Lookup copies it before returning.
std::optional<Bundle::Found> Bundle::FindIn(const Language& language, std::string_view id) {
  // Loads replace a text only with a non-empty one: the text is that of the
  // latest load giving a non-empty text, whichever way it was loaded.
  std::optional<Found> found;
  uint64_t text_loaded = 0;
  const auto take = [&](std::string_view text, uint64_t set, uint64_t loaded) {
    if (!found) found.emplace();
    // Map and layers are compared by load number, not by the order visited here. With a map text
    // set at load 7 and a layer from load 5, the map text stays; a layer from load 9 replaces it
    // unless its text is empty, and raises loaded to 9 either way.
    if (!text.empty() && set >= text_loaded) {
      found->text = text;
      text_loaded = set;
    }
    found->loaded = std::max(found->loaded, loaded);
  };
  if (!language.messages.empty()) {
    const auto it = language.messages.find(id);
    if (it != language.messages.end()) take(it->second.text, it->second.text_loaded, it->second.loaded);
  }
  for (const Layer& layer : language.layers) {
    if (const auto text = layer.catalogue->Find(id)) take(*text, layer.loaded, layer.loaded);
  }
  return found;
}

bool Bundle::IsPrefixOf(const Language& language, std::string_view tag) {
  return std::find(language.prefixes.begin(), language.prefixes.end(), tag) != language.prefixes.end();
}

bool Bundle::HasMessagesLocked(const std::string& tag) const {
  const auto own = translations_.find(tag);
  if (own != translations_.end() && !own->second.Empty()) return true;
  for (const auto& [other, language] : translations_) {
    if (!language.Empty() && IsPrefixOf(language, tag)) return true;
  }
  return false;
}

std::optional<std::string> Bundle::Lookup(const std::string& tag, const std::string& id) const {
  std::shared_lock lock(mu_);
  const auto own = translations_.find(tag);
  // A language with messages of its own answers alone: an id it lacks gives nullopt, even if a
  // longer tag under it has the id.
  if (own != translations_.end() && !own->second.Empty()) {
    const auto found = FindIn(own->second, id);
    if (!found) return std::nullopt;
    return std::string(found->text);
  }
  // The tag as a prefix: the text of whichever language under it loaded the
  // id last.
  std::optional<Found> latest;
  for (const auto& [other, language] : translations_) {
    if (!IsPrefixOf(language, tag)) continue;
    const auto found = FindIn(language, id);
    // With the id loaded at 4 in "zh-hans" and at 9 in "zh-hant", "zh" answers from "zh-hant",
    // even when the text there is empty.
    if (found && (!latest || found->loaded > latest->loaded)) latest = found;
  }
  if (!latest) return std::nullopt;
  return std::string(latest->text);
}

base::Result<TranslateFunc> Bundle::Tfunc(std::string_view tag_text) const {
  std::string tag = language::NormalizeTag(tag_text);
  {
    // The lock covers only this check. The returned function takes it again inside Lookup, and it
    // holds a plain pointer to the store, which must therefore outlive it.
    std::shared_lock lock(mu_);
    if (!HasMessagesLocked(tag)) return base::MakeError("no translations found for language \"" + tag + "\"");
  }
  return TranslateFunc([this, tag = std::move(tag)](const std::string& id, const Args* args) {
    return Translate(id, Lookup(tag, id), args);
  });
}

std::vector<std::string> Bundle::LanguageTags() const {
  std::shared_lock lock(mu_);
  std::vector<std::string> tags;
  for (const auto& [tag, language] : translations_) {
    if (!language.Empty()) tags.push_back(tag);
  }
  return tags;
}

void Bundle::Clear() {
  std::unique_lock lock(mu_);
  translations_.clear();
  // Counting can start over because no entry or layer with an older number remains.
  loads_ = 0;
}

Bundle& DefaultBundle() {
  static Bundle* bundle = new Bundle();
  return *bundle;
}

std::string Translate(const std::string& id, const std::optional<std::string>& translation,
                      const Args* args) {
  if (!translation) return id;
  if (translation->find("{{") == std::string::npos) return translation->empty() ? id : *translation;
  static const Args kNone;
  auto text = base::tmpl::Execute(*translation, base::tmpl::FieldsOf(args ? *args : kNone));
  if (!text) return text.error()->Message();
  return text->empty() ? id : *text;
}

}  // namespace sdk::i18n
