// Translation functions. A message identifier (as a rule the English text)
// and an optional map of placeholder values go in; the text of the bound
// locale comes out, with {{.Key}} placeholders filled.
//
// The SDK's T is bound to en_US at start-up (Init) and bound again by the
// command run to the context's locale (BindT(Tfunc({locale}))). Its
// catalogues are embedded as "i18n/resources/<locale>.all.json" and loaded
// into the process's catalogue store (bundle.h) only when asked for.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sdk/i18n/bundle.h"

namespace sdk::i18n {

// The SDK's translation function. Until it is bound, T returns the id with
// its placeholders filled from args.
std::string T(const std::string& id);
std::string T(const std::string& id, const Args& args);
// Binds T; an empty function restores the unbound behaviour.
void BindT(TranslateFunc f);

// Start-up: loads the SDK's en_US catalogue and binds T to en_US.
void Init();

// A translation function for the first usable source (locale names such as
// "fr_FR", or lists of language tags separated by "," or ";"):
// - empty sources are skipped; "en_US" ends the search with en_US;
// - each tag is tried from its longest "-" prefix to its shortest; the first
//   SDK catalogue (in ascending key order) whose key begins with it is loaded
//   and bound; zh-cn and zh-sg count as zh-hans, zh-hk and zh-tw as zh-hant;
// - nothing usable: en_US.
TranslateFunc Tfunc(const std::vector<std::string>& sources);

// Loads the named SDK resource into the catalogue store. A resource that
// cannot be read or parsed ends the process ("Could not load asset '%s': %s",
// "Could not load translations '%s': %s").
void loadAsset(const std::string& name);

// Key (normalizeLocale of the catalogue's locale, "zh-hans") -> resource
// name, for every SDK catalogue.
std::map<std::string, std::string> supportedLocales();

// "zh_Hans" -> "zh-hans": every "_" becomes "-", then lower case.
std::string normalizeLocale(const std::string& locale);

// Fills every {{.Key}} of text from args; a key missing from args renders
// as "<no value>"; a malformed template gives the failure's text.
std::string RenderPlaceholders(const std::string& text, const Args& args);

// Ends the process after writing message and a line break to standard error
// (status 2). For failures that the shipped resources never cause.
[[noreturn]] void Fatal(const std::string& message);

}  // namespace sdk::i18n
