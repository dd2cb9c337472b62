// Files embedded into the program at build time (cmake/EmbedResources.cmake),
// stored gzip-compressed, and the shared reading of such a table: each
// resources module (the SDK's and the plug-in's) owns one table and answers
// Asset(name) from it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace sdk::resources {

// One embedded file: its resource name ("i18n/resources/en_US.all.json") and
// its gzip-compressed bytes.
struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

// An embedded table: a generated array and its length.
struct EmbeddedTable {
  const EmbeddedFile* files;
  std::size_t count;
};

// The decompressed bytes of the named file of the table. A backslash in name
// counts as "/". Unknown name: "Asset <name> not found"; bytes that do not
// decompress: "Asset <name> can't read by error: Read \"<resource>\": <why>".
// Only the named file is decompressed.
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
