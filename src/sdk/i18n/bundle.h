// The catalogue store: one per process, shared by the SDK's and the
// plug-in's catalogues.
//
// For each language tag ("fr-fr", "zh-hans") a map from message id to
// translation. Every loaded language is also reachable under each shorter
// prefix of its tag ("fr" for "fr-fr"; "zh" for whichever of "zh-hans" and
// "zh-hant" last loaded the id). Loading an id that the language already has
// replaces the translation unless the new one is empty.
//
// A translation function is bound to one tag and looks the id up at every
// call, so a catalogue loaded later for the same language (the SDK's after
// the plug-in's, say) changes what an earlier-bound function answers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "sdk/i18n/compiled_catalogue.h"
#include "base/text_template.h"

namespace sdk::i18n {

// Placeholder values: {{.Key}} renders args["Key"].
using Args = std::map<std::string, std::string>;

// A translation function bound to one language: id and, optionally, the
// placeholder values in; the text of the language out.
using TranslateFunc = std::function<std::string(const std::string& id, const Args* args)>;

class Bundle {
 public:
  Bundle() = default;
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  // Loads a catalogue file (a JSON array of {"id", "translation"} objects)
  // under the language of its file name: "fr_FR.all.json" gives "fr-fr".
  // Nothing is loaded when the bytes are not a valid catalogue.
  base::ErrorPtr ParseTranslationFileBytes(std::string_view file_name, std::string_view bytes);

  // Loads a compiled catalogue under the language of its file name, with
  // the same outcome as loading the file it was compiled from. The store
  // reads it in place: it must outlive the store (the generated tables do).
  base::ErrorPtr AddCompiled(std::string_view file_name, const CompiledCatalogue& catalogue);

  // Adds one translation under tag (already normalised).
  void AddTranslation(const std::string& tag, const std::string& id, const std::string& translation);

  // A function bound to tag (any letter case, "_" or "-"). Fails when the
  // store holds nothing for the tag, neither as a language nor as a prefix.
  base::Result<TranslateFunc> Tfunc(std::string_view tag) const;

  // The translation of id for tag: the tag's own map when it has one,
  // otherwise the map reached through the tag as a prefix.
  std::optional<std::string> Lookup(const std::string& tag, const std::string& id) const;

  // Every language tag loaded (not the prefixes), ascending.
  std::vector<std::string> LanguageTags() const;

  // Drops everything (tests, benchmarks).
  void Clear();

 private:
  // A translation, when its text was set and when the id was last loaded
  // (counts of loads, ascending).
  struct Entry {
    std::string text;
    uint64_t text_loaded = 0;
    uint64_t loaded = 0;
  };
  using Messages = std::map<std::string, Entry, std::less<>>;
  // A compiled catalogue and its load.
  struct Layer {
    const CompiledCatalogue* catalogue;
    uint64_t loaded;
  };
  struct Language {
    Messages messages;          // loaded from text, merged as they come
    std::vector<Layer> layers;  // loaded compiled, in load order
    std::vector<std::string> prefixes;  // "fr" for "fr-fr"
    bool Empty() const;
  };
  // What a language holds for an id: the text of the latest load that gave
  // a non-empty one (else ""), and the latest load that had the id.
  struct Found {
    std::string_view text;
    uint64_t loaded = 0;
  };
  static std::optional<Found> FindIn(const Language& language, std::string_view id);
  static bool IsPrefixOf(const Language& language, std::string_view tag);
  // The rest under a held lock.
  Language& LanguageLocked(const std::string& tag);
  void AddLocked(Language& language, std::string id, std::string translation, uint64_t load);
  bool HasMessagesLocked(const std::string& tag) const;

  mutable std::shared_mutex mu_;
  std::map<std::string, Language, std::less<>> translations_;
  uint64_t loads_ = 0;
};

// The process's store. Never destroyed, so translation functions stay valid
// until the process ends.
Bundle& DefaultBundle();

// Translates id with a looked-up translation: no translation gives id as it
// stands (placeholders unfilled); a translation without "{{" is returned
// as it stands; otherwise the placeholders are filled from args (none: every
// key renders "<no value>"); a rendering failure gives the failure's text;
// an empty result gives id.
std::string Translate(const std::string& id, const std::optional<std::string>& translation, const Args* args);

}  // namespace sdk::i18n
