// Files embedded into the program at build time (cmake/EmbedResources.cmake)
// and the shared reading of such a table: each resources module (the SDK's
// and the plug-in's) owns one table and answers Asset(name) from it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace sdk::resources {

// How an embedded file's bytes are stored.
enum class Storage {
  kGzip,   // one or more gzip members, decompressed on each read
  kPlain,  // the file's bytes as they are
};

// One embedded file: its resource name ("i18n/resources/en_US.all.json") and
// its stored bytes. The build embeds the catalogues plain: they take a few
// pages of the program, and the start-up is spared decompressing the two it
// binds.
struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;
  Storage storage = Storage::kGzip;
};

// An embedded table: a generated array and its length.
struct EmbeddedTable {
  const EmbeddedFile* files;
  std::size_t count;
};

// The bytes of the named file of the table (decompressed when stored as
// gzip). A backslash in name counts as "/". Unknown name: "Asset <name> not
// found"; bytes that do not decompress: "Asset <name> can't read by error:
// Read \"<resource>\": <why>". Only the named file is read.
base::Result<std::string> ReadAsset(const EmbeddedTable& table, const std::string& name);

// The resource names of the table, in table order.
std::vector<std::string> ReadAssetNames(const EmbeddedTable& table);

// Decompresses one gzip stream (several members are read one after the
// other). Errors read like "gzip: invalid header", "gzip: invalid checksum"
// or "unexpected EOF".
base::Result<std::string> Gunzip(std::string_view compressed);

// Reads an embedded file's bytes: Gunzip, with a failure wrapped as
// "Read \"<name>\": <why>".
base::Result<std::string> bindataRead(std::string_view compressed, const std::string& name);

}  // namespace sdk::resources
