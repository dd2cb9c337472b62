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
  std::unique_lock lock(mu_);
  Language& language = LanguageLocked(tag);
  for (auto& [id, translation] : *entries) AddLocked(language, std::move(id), std::move(translation));
  return nullptr;
}

void Bundle::AddTranslation(const std::string& tag, const std::string& id, const std::string& translation) {
  std::unique_lock lock(mu_);
  AddLocked(LanguageLocked(tag), id, translation);
}

Bundle::Language& Bundle::LanguageLocked(const std::string& tag) {
  auto [it, inserted] = translations_.try_emplace(tag);
  if (inserted) it->second.prefixes = language::Parents(tag);
  return it->second;
}

void Bundle::AddLocked(Language& language, std::string id, std::string translation) {
  Messages& messages = language.messages;
  auto it = messages.find(id);
  if (it == messages.end()) {
    it = messages.emplace(std::move(id), Entry{std::move(translation), 0}).first;
  } else if (!translation.empty()) {
    it->second.text = std::move(translation);
  }
  // Even a load that keeps the old text makes this language the last to
  // have loaded the id, which is what a lookup through a prefix answers.
  it->second.loaded = ++loads_;
}

bool Bundle::IsPrefixOf(const Language& language, std::string_view tag) {
  return std::find(language.prefixes.begin(), language.prefixes.end(), tag) != language.prefixes.end();
}

bool Bundle::HasMessagesLocked(const std::string& tag) const {
  const auto own = translations_.find(tag);
  if (own != translations_.end() && !own->second.messages.empty()) return true;
  for (const auto& [other, language] : translations_) {
    if (!language.messages.empty() && IsPrefixOf(language, tag)) return true;
  }
  return false;
}

std::optional<std::string> Bundle::Lookup(const std::string& tag, const std::string& id) const {
  std::shared_lock lock(mu_);
  const auto own = translations_.find(tag);
  if (own != translations_.end() && !own->second.messages.empty()) {
    const auto it = own->second.messages.find(id);
    if (it == own->second.messages.end()) return std::nullopt;
    return it->second.text;
  }
  // The tag as a prefix: the text of whichever language under it loaded the
  // id last.
  const Entry* latest = nullptr;
  for (const auto& [other, language] : translations_) {
    if (!IsPrefixOf(language, tag)) continue;
    const auto it = language.messages.find(id);
    if (it != language.messages.end() && (latest == nullptr || it->second.loaded > latest->loaded)) {
      latest = &it->second;
    }
  }
  if (latest == nullptr) return std::nullopt;
  return latest->text;
}

base::Result<TranslateFunc> Bundle::Tfunc(std::string_view tag_text) const {
  std::string tag = language::NormalizeTag(tag_text);
  {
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
    if (!language.messages.empty()) tags.push_back(tag);
  }
  return tags;
}

void Bundle::Clear() {
  std::unique_lock lock(mu_);
  translations_.clear();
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
  auto text = ExecuteTemplate(*translation, args ? *args : kNone);
  if (!text) return text.error()->Message();
  return text->empty() ? id : *text;
}

}  // namespace sdk::i18n
