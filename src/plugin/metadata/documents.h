// The plug-in's metadata record, and the metadata documents the build made
// from it: one for each locale with a plug-in catalogue, encoded by the
// build's metadata generator (tools/metadata_generator) exactly as the entry
// encodes the record at run time with the plug-in's T bound to that locale.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "sdk/plugin/plugin.h"

namespace plugin::metadata {

// The record GetMetadata returns: the fixed values and the catalogue (built
// with the plug-in's current T); the SDK version is left 0.0.0 for the entry
// to stamp.
sdk::plugin::PluginMetadata MetadataRecord();

// One document made at build time: a plug-in catalogue's locale as its file
// names it ("zh_Hans"), and the bytes of EncodeMetadata of MetadataRecord()
// with the SDK version stamped, T bound to that catalogue.
struct PrecomputedDocument {
  std::string_view locale;
  std::string_view document;
};

// Every document of this build, in ascending byte order of the locales
// (the generated source).
std::span<const PrecomputedDocument> PrecomputedDocuments();

// The document of the locale spelled exactly so, or nothing.
std::optional<std::string_view> FindPrecomputedDocument(std::string_view locale);

}  // namespace plugin::metadata
