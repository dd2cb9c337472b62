/*
 * Finds embedded assets by name in a table and returns their contents as strings, decompressing
 * those not stored plain. ReadAsset does the lookup and passes compressed entries through
 * bindataRead to Gunzip; on failure each layer puts its own context before the error text. No
 * state is kept between calls.
 */
#include "sdk/resources/embedded.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/format.h"

namespace sdk::resources {
namespace {

// Sorts zlib's message by the words in it; "incorrect data check" becomes the checksum error.
// Unrecognised text is appended in parentheses, and a null message counts as empty.
std::string ZlibFailure(const z_stream& zs) {
  const char* msg = zs.msg ? zs.msg : "";
  if (std::strstr(msg, "header") != nullptr) return "gzip: invalid header";
  if (std::strstr(msg, "data check") != nullptr || std::strstr(msg, "length check") != nullptr) {
    return "gzip: invalid checksum";
  }
  return std::string("flate: corrupt input") + (*msg ? std::string(" (") + msg + ")" : "");
}

}  // namespace

base::Result<std::string> Gunzip(std::string_view compressed) {
  // Empty input gets its own error, distinct from the "unexpected EOF" of a truncated stream.
  if (compressed.empty()) return base::MakeError("EOF");
  z_stream zs;
  // Null allocator fields make zlib use its default allocation functions.
  std::memset(&zs, 0, sizeof zs);
  // 16 + MAX_WBITS: a gzip wrapper (header and CRC-32 trailer) is required.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
    return base::MakeError("gzip: cannot initialise decompression");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());

  std::string out;
  // Only a size guess; the string grows if the content is larger.
  out.reserve(compressed.size() * 5);
  char buf[16384];
  std::string failure;
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    // Appended before the result code is examined, since the call that ends the stream can also
    // deliver the last bytes.
    out.append(buf, sizeof buf - zs.avail_out);
    if (rc == Z_STREAM_END) {
      // Leftover input is taken as another member, whose output is joined to the first. Trailing
      // bytes that form no valid member therefore fail the whole call.
      if (zs.avail_in == 0) break;
      // Another gzip member follows.
      if (inflateReset(&zs) != Z_OK) {
        failure = "gzip: invalid header";
        break;
      }
      continue;
    }
    // Progress was made, so go round with an emptied buffer. Truncated input shows up on a later
    // pass, when nothing more can be read or written.
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR) {
      // No progress possible: the input ended inside the stream.
      failure = "unexpected EOF";
      break;
    }
    failure = rc == Z_DATA_ERROR ? ZlibFailure(zs) : "gzip: decompression failed";
    break;
  }
  // Every break leads here, so the zlib state is released on success and failure alike. After a
  // failure the partial output is discarded.
  inflateEnd(&zs);
  if (!failure.empty()) return base::MakeError(failure);
  return out;
}

base::Result<std::string> bindataRead(std::string_view compressed, const std::string& name) {
  auto bytes = Gunzip(compressed);
  if (!bytes) return base::MakeError("Read " + base::Quote(name) + ": " + bytes.error()->Message());
  return bytes;
}

base::Result<std::string> ReadAsset(const EmbeddedTable& table, const std::string& name) {
  std::string canonical = name;
  // Backslashes become slashes, so "a\b.txt" finds the entry "a/b.txt". The outer error messages
  // still show the name as the caller wrote it.
  std::replace(canonical.begin(), canonical.end(), '\\', '/');
  for (std::size_t i = 0; i < table.count; ++i) {
    const EmbeddedFile& f = table.files[i];
    // The null test must come first, as comparing a string with a null pointer is undefined. The
    // first matching entry wins.
    if (f.name == nullptr || canonical != f.name) continue;
    const std::string_view stored(reinterpret_cast<const char*>(f.data), f.size);
    if (f.storage == Storage::kPlain) return std::string(stored);
    auto bytes = bindataRead(stored, canonical);
    if (!bytes) return base::MakeError("Asset " + name + " can't read by error: " + bytes.error()->Message());
    return bytes;
  }
  return base::MakeError("Asset " + name + " not found");
}

// Names come back in table order, without the null entries that ReadAsset skips too.
std::vector<std::string> ReadAssetNames(const EmbeddedTable& table) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < table.count; ++i) {
    if (table.files[i].name != nullptr) names.emplace_back(table.files[i].name);
  }
  return names;
}

}  // namespace sdk::resources
