/*
 * Assembles a multipart/form-data body in memory from files and form fields. buildFormMultipart
 * drives one MultipartWriter: CreatePart opens a part, Write fills it, and Close ends the body and
 * hands over the text. Close moves the buffer out, so it has to be the last call that touches the
 * output.
 */
#include "sdk/common/rest/multipart.h"

#include <random>

#include "base/format.h"

namespace sdk::rest {
namespace {

class MultipartWriter {
 public:
  explicit MultipartWriter(std::string boundary) : boundary_(std::move(boundary)) {}

  // Starts a part with these header fields (already in the order to write).
  void CreatePart(const std::vector<std::pair<std::string, std::string>>& fields) {
    // The line break before a later delimiter belongs to the delimiter, so Write adds no newline
    // after a part's content.
    out_ += parts_ == 0 ? "--" + boundary_ + "\r\n" : "\r\n--" + boundary_ + "\r\n";
    for (const auto& [name, value] : fields) out_ += name + ": " + value + "\r\n";
    // A blank line ends the part's header fields.
    out_ += "\r\n";
    ++parts_;
  }
  void Write(std::string_view bytes) { out_ += bytes; }
  std::string Close() {
    // With no parts, the output is the closing delimiter alone.
    if (parts_ > 0) out_ += "\r\n";
    out_ += "--" + boundary_ + "--\r\n";
    return std::move(out_);
  }
  std::string FormDataContentType() const { return "multipart/form-data; boundary=" + boundary_; }

 private:
  std::string boundary_;
  std::string out_;
  size_t parts_ = 0;
};

}  // namespace

std::string quoteEscaper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // The name a"b becomes a\"b, so its quote does not end the quoted header value early.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string randomBoundary() {
  static const char kHex[] = "0123456789abcdef";
  std::random_device rd;
  std::string out;
  out.reserve(60);
  for (int i = 0; i < 30; ++i) {
    // Each byte gives two digits (0xaf gives "af"), so 30 bytes make 60.
    const unsigned byte = rd() & 0xffu;
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

base::Result<MultipartBody> buildFormMultipart(const std::map<std::string, std::vector<rest::File>>& files,
                                               const ParamMap& form_params) {
  MultipartWriter writer(randomBoundary());
  for (const auto& [field, list] : files) {
    for (const auto& file : list) {
      writer.CreatePart({
          {"Content-Disposition", base::Sprintf("form-data; name=\"%s\"; filename=\"%s\"", quoteEscaper(field),
                                                quoteEscaper(file.Name))},
          {"Content-Type", file.Type.empty() ? "application/octet-stream" : file.Type},
      });
      // Without Content the part is sent empty; a failing Content abandons the whole body.
      if (file.Content) {
        auto content = file.Content();
        if (!content.ok()) return content.error();
        writer.Write(*content);
      }
    }
  }
  for (const auto& [key, values] : form_params) {
    for (const auto& value : values) {
      writer.CreatePart({{"Content-Disposition", base::Sprintf("form-data; name=\"%s\"", quoteEscaper(key))}});
      writer.Write(value);
    }
  }
  MultipartBody out;
  out.content_type = writer.FormDataContentType();
  out.body = writer.Close();
  return out;
}

}  // namespace sdk::rest
