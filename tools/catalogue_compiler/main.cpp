// The build's catalogue compiler: writes one resources module's catalogue
// files as a generated C++ source. Each file is embedded twice: its bytes as
// they are (the module's Asset), and compiled (the module's CompiledAsset):
// read with the program's own catalogue reader and laid out as
// sdk::i18n::CompiledCatalogue, so loading a shipped catalogue reads no text.
//
//   ox_catalogue_compiler NAMESPACE PREFIX OUTPUT FILE...
//
// NAMESPACE is the module's C++ namespace (plugin::resources), PREFIX its
// resource name prefix (plugin/i18n/resources). A file that does not read as
// a catalogue fails the build with the reader's error.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/i18n/catalogue_reader.h"
#include "sdk/i18n/compiled_catalogue.h"

namespace {

// ISO C++ promises string literals of this length; -Wpedantic holds us to it.
constexpr std::size_t kMaxLiteral = 65535;

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ByteArray(std::ostream& out, const std::string& name, std::string_view bytes) {
  out << "const unsigned char " << name << "[" << (bytes.empty() ? 1 : bytes.size()) << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) out << "\n    ";
    static const char* const kHex = "0123456789abcdef";
    const auto b = static_cast<unsigned char>(bytes[i]);
    out << "0x" << kHex[b >> 4] << kHex[b & 15] << ',';
  }
  if (bytes.empty()) out << "0";
  out << "\n};\n";
}

// A C++ string literal of text, in lines of about 100 source characters.
void StringLiteral(std::ostream& out, std::string_view text) {
  out << "\n    \"";
  std::size_t line = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\' || b == '?') {
      out << '\\' << c;
      line += 2;
    } else if (b >= 0x20 && b < 0x7f) {
      out << c;
      ++line;
    } else {
      // Always three octal digits, so a digit after it stays itself.
      out << '\\' << static_cast<char>('0' + (b >> 6)) << static_cast<char>('0' + ((b >> 3) & 7))
          << static_cast<char>('0' + (b & 7));
      line += 4;
    }
    if (line >= 100) {
      out << "\"\n    \"";
      line = 0;
    }
  }
  out << '"';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s NAMESPACE PREFIX OUTPUT FILE...\n", argv[0]);
    return 2;
  }
  const std::string ns = argv[1];
  const std::string prefix = argv[2];
  const std::string output = argv[3];
  const std::vector<std::string> files(argv + 4, argv + argc);

  std::ostringstream arrays;
  std::ostringstream embedded;
  std::ostringstream compiled;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read\n", path.c_str());
      return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto entries = sdk::i18n::ReadCatalogue(bytes);
    if (!entries) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), entries.error()->Message().c_str());
      return 1;
    }
    const sdk::i18n::CatalogueEntries merged = sdk::i18n::Compile(std::move(*entries));
    std::string text;
    std::vector<std::uint32_t> offsets;
    for (const auto& [id, translation] : merged) {
      offsets.push_back(static_cast<std::uint32_t>(text.size()));
      offsets.push_back(static_cast<std::uint32_t>(id.size()));
      text += id;
      offsets.push_back(static_cast<std::uint32_t>(text.size()));
      offsets.push_back(static_cast<std::uint32_t>(translation.size()));
      text += translation;
    }
    if (text.size() > kMaxLiteral) {
      std::fprintf(stderr, "%s: %zu bytes of text, more than one string literal may hold (%zu)\n",
                   path.c_str(), text.size(), kMaxLiteral);
      return 1;
    }
    const std::string base = BaseName(path);
    const std::string n = std::to_string(i);
    arrays << "// " << base << "\n";
    ByteArray(arrays, "kAsset" + n, bytes);
    arrays << "const char kText" << n << "[] =";
    StringLiteral(arrays, text);
    arrays << ";\nconst std::uint32_t kEntries" << n << "[] = {";
    for (std::size_t k = 0; k < offsets.size(); ++k)
      arrays << (k % 16 == 0 ? "\n    " : " ") << offsets[k] << ',';
    if (offsets.empty()) arrays << "0";
    arrays << "\n};\n\n";
    embedded << "    {\"" << prefix << "/" << base << "\", kAsset" << n << ", " << bytes.size()
             << ", sdk::resources::Storage::kPlain},\n";
    compiled << "    {\"" << prefix << "/" << base << "\", kText" << n << ", kEntries" << n << ", "
             << merged.size() << "},\n";
  }
  if (files.empty()) {
    embedded << "    {nullptr, nullptr, 0},\n";
    compiled << "    {nullptr, nullptr, nullptr, 0},\n";
  }

  std::ostringstream out;
  out << "// Generated by tools/catalogue_compiler from the catalogue files; do not edit.\n"
      << "#include <cstddef>\n#include <cstdint>\n\n"
      << "#include \"sdk/i18n/compiled_catalogue.h\"\n#include \"sdk/resources/embedded.h\"\n\n"
      << "namespace " << ns << " {\nnamespace {\n\n"
      << arrays.str() << "}  // namespace\n\n"
      << "extern const sdk::resources::EmbeddedFile kEmbeddedFiles[];\n"
      << "extern const std::size_t kEmbeddedFileCount;\n"
      << "extern const sdk::i18n::CompiledCatalogue kCompiledCatalogues[];\n"
      << "extern const std::size_t kCompiledCatalogueCount;\n\n"
      << "const sdk::resources::EmbeddedFile kEmbeddedFiles[] = {\n"
      << embedded.str() << "};\n"
      << "const std::size_t kEmbeddedFileCount = " << files.size() << ";\n\n"
      << "const sdk::i18n::CompiledCatalogue kCompiledCatalogues[] = {\n"
      << compiled.str() << "};\n"
      << "const std::size_t kCompiledCatalogueCount = " << files.size() << ";\n\n"
      << "}  // namespace " << ns << "\n";

  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) {
    std::fprintf(stderr, "%s: cannot write\n", output.c_str());
    return 1;
  }
  return 0;
}
