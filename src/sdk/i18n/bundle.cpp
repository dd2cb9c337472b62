#include "sdk/i18n/bundle.h"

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
  const Targets targets = TargetsLocked(tag);
  for (auto& [id, translation] : *entries) AddLocked(targets, std::move(id), std::move(translation));
  return nullptr;
}

void Bundle::AddTranslation(const std::string& tag, const std::string& id, const std::string& translation) {
  std::unique_lock lock(mu_);
  AddLocked(TargetsLocked(tag), id, translation);
}

Bundle::Targets Bundle::TargetsLocked(const std::string& tag) {
  Targets targets{&translations_[tag], {}};
  for (const auto& parent : language::Parents(tag)) targets.prefixes.push_back(&fallback_[parent]);
  return targets;
}

void Bundle::AddLocked(const Targets& targets, std::string id, std::string translation) {
  Messages& messages = *targets.own;
  auto it = messages.find(id);
  if (it == messages.end()) {
    it = messages.emplace(std::move(id), std::move(translation)).first;
  } else if (!translation.empty()) {
    it->second = std::move(translation);
  }
  for (Messages* prefix : targets.prefixes) (*prefix)[it->first] = it->second;
}

const Bundle::Messages* Bundle::MessagesFor(const std::string& tag) const {
  const auto own = translations_.find(tag);
  if (own != translations_.end() && !own->second.empty()) return &own->second;
  const auto parent = fallback_.find(tag);
  if (parent != fallback_.end() && !parent->second.empty()) return &parent->second;
  return nullptr;
}

std::optional<std::string> Bundle::Lookup(const std::string& tag, const std::string& id) const {
  std::shared_lock lock(mu_);
  const Messages* messages = MessagesFor(tag);
  if (messages == nullptr) return std::nullopt;
  const auto it = messages->find(id);
  if (it == messages->end()) return std::nullopt;
  return it->second;
}

base::Result<TranslateFunc> Bundle::Tfunc(std::string_view tag_text) const {
  std::string tag = language::NormalizeTag(tag_text);
  {
    std::shared_lock lock(mu_);
    if (MessagesFor(tag) == nullptr)
      return base::MakeError("no translations found for language \"" + tag + "\"");
  }
  return TranslateFunc([this, tag = std::move(tag)](const std::string& id, const Args* args) {
    return Translate(id, Lookup(tag, id), args);
  });
}

std::vector<std::string> Bundle::LanguageTags() const {
  std::shared_lock lock(mu_);
  std::vector<std::string> tags;
  for (const auto& [tag, messages] : translations_) {
    if (!messages.empty()) tags.push_back(tag);
  }
  return tags;
}

void Bundle::Clear() {
  std::unique_lock lock(mu_);
  translations_.clear();
  fallback_.clear();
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
