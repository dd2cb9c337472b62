#include "base/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>

#include "base/ascii.h"
#include "base/display_width.h"
#include "base/utf8.h"
#include "base/word_scan.h"

namespace base::json {
namespace {

// The parser's message, without the bytes it last read: the message quotes
// them ("; last read: '...'"), and they come from the document. A string cut
// off or refused is quoted whole, and the document may be a token answer or
// a configuration file holding credentials. Line, column and reason are
// kept, and so is the token the parser expected, which follows the quote.
std::string WithoutExcerpt(const std::string& message) {
  constexpr std::string_view kQuote = "; last read: '";
  const size_t at = message.find(kQuote);
  if (at == std::string::npos) return message;
  std::string out = message.substr(0, at);
  // The parser's names of the tokens it may expect.
  static constexpr std::string_view kExpected[] = {
      "true literal", "false literal", "null literal", "string literal", "number literal",
      "'['",          "'{'",           "']'",          "'}'",            "':'",
      "','",          "end of input",  "'[', '{', or a literal"};
  const std::string_view rest = std::string_view(message).substr(at + kQuote.size());
  for (const std::string_view name : kExpected) {
    const std::string suffix = "'; expected " + std::string(name);
    if (rest.size() >= suffix.size() && rest.substr(rest.size() - suffix.size()) == suffix) {
      out += suffix.substr(1);
      break;
    }
  }
  return out;
}

std::string CleanMessage(const std::string& what) {
  // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
  std::string m = what;
  if (!m.empty() && m[0] == '[') {
    const auto end = m.find("] ");
    if (end != std::string::npos) m.erase(0, end + 2);
  }
  return "invalid JSON: " + WithoutExcerpt(m);
}

// The numbers of a document that lie beyond the range of a double, found
// by a scan outside string literals: each one's offset, and its place among
// the number tokens of the document (for the parser's value events).
struct OutOfRangeNumber {
  size_t offset;
  size_t length;
  size_t ordinal;
  bool negative;
};

bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Whether the number token overflows a double. from_chars reports overflow
// and underflow alike as out of range; the decimal order of magnitude tells
// them apart (only overflow makes the parser refuse the document).
bool Overflows(std::string_view token) {
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc::result_out_of_range) return false;
  std::string_view mantissa = token;
  if (!mantissa.empty() && mantissa.front() == '-') mantissa.remove_prefix(1);
  const size_t e = mantissa.find_first_of("eE");
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = mantissa.substr(e + 1);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    for (const char c : digits) {
      if (c < '0' || c > '9') break;
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), int64_t{1} << 40);
    }
    if (negative) exponent = -exponent;
    mantissa = mantissa.substr(0, e);
  }
  // The value is 0.d1d2... * 10^order, d1 the first digit that is not 0.
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  const int64_t order = first < point ? static_cast<int64_t>(point - first) : -static_cast<int64_t>(first - point - 1);
  return order + exponent > 0;
}

std::vector<OutOfRangeNumber> FindOutOfRange(std::string_view text) {
  std::vector<OutOfRangeNumber> found;
  size_t ordinal = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i + 1;
      while (end < text.size() && IsNumberByte(text[end])) ++end;
      const std::string_view token = text.substr(i, end - i);
      if (Overflows(token)) found.push_back({i, token.size(), ordinal, c == '-'});
      ++ordinal;
      i = end - 1;
    }
  }
  return found;
}

Result<Value> NumberOutOfRange(const std::vector<OutOfRangeNumber>& found) {
  std::string text = "invalid JSON: number out of range";
  if (!found.empty()) text += " at offset " + std::to_string(found.front().offset);
  return Make<SyntaxError>(text);
}

// The document read again with its out-of-range numbers as infinities: each
// is replaced by a 0 padded with blanks to its length (so that the place
// named by any other error stays the same), and the parser's value event for
// it puts the infinity in place.
Result<Value> ParseWithInfinities(std::string_view text, const std::vector<OutOfRangeNumber>& found) {
  std::string copy(text);
  for (const auto& n : found) copy.replace(n.offset, n.length, "0" + std::string(n.length - 1, ' '));
  size_t ordinal = 0;
  size_t next = 0;
  const Value::parser_callback_t mark = [&](int, Value::parse_event_t event, Value& parsed) {
    if (event != Value::parse_event_t::value || !parsed.is_number()) return true;
    if (next < found.size() && found[next].ordinal == ordinal) {
      parsed = found[next].negative ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
      ++next;
    }
    ++ordinal;
    return true;
  };
  try {
    return Value::parse(copy.begin(), copy.end(), mark);
  } catch (const nlohmann::json::out_of_range&) {
    return NumberOutOfRange({});
  } catch (const nlohmann::json::exception& e) {
    return Make<SyntaxError>(CleanMessage(e.what()));
  }
}

}  // namespace

Result<Value> Parse(std::string_view text, size_t max_depth, OutOfRange numbers) {
  // Only white space: the usual decoder text for an empty document.
  size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n' ||
                                 text[first] == '\r')) {
    ++first;
  }
  if (first == text.size()) return Make<SyntaxError>("unexpected end of JSON input");

  // Reject excessive nesting before building anything.
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '\0') {
      // The parser takes a NUL byte for the end of the input and would
      // accept "1\0garbage" as 1.
      return Make<SyntaxError>("invalid JSON: unexpected NUL byte at offset " + std::to_string(i));
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        return Make<TooDeepError>("invalid JSON: nesting deeper than " + std::to_string(max_depth) + " levels");
      }
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const nlohmann::json::out_of_range&) {
    // The parser's only range error: a number beyond a double, quoted whole
    // in its message. Found again here, without quoting it.
    const auto found = FindOutOfRange(text);
    if (numbers == OutOfRange::kInfinity && !found.empty()) return ParseWithInfinities(text, found);
    return NumberOutOfRange(found);
  } catch (const nlohmann::json::exception& e) {
    return Make<SyntaxError>(CleanMessage(e.what()));
  }
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at p (p + 4 <= end), or -1.
int32_t Hex4(const char* p) {
  int32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    const int d = HexDigit(p[k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Flags the bytes of x that a string literal does not take as they are: a
// quote, a backslash, a control character or a byte of a multi-byte
// sequence.
uint64_t SpecialStringBytes(uint64_t x) {
  return word::NonAscii(x) | word::Below(x, 0x20) | word::Equal(x, '"') | word::Equal(x, '\\');
}

// A recursive descent over the grammar the parser implements, refusing
// what it refuses: control characters and ill-formed UTF-8 in strings,
// unpaired surrogate escapes, leading zeros, trailing text. With kIndex it
// also fills a Tape's tables: each value's node is pushed onto the stage
// when the value ends, and a container that closes moves its children's
// nodes from the stage into the tape.
template <bool kIndex>
class Checker {
 public:
  Checker(std::string_view text, size_t max_depth, raw::OuterSpans* outer = nullptr,
          std::vector<raw::Node>* nodes = nullptr, std::vector<raw::Node>* stage = nullptr)
      : p_(text.data()),
        end_(text.data() + text.size()),
        max_depth_(max_depth),
        outer_(outer),
        nodes_(nodes),
        stage_(stage) {}

  bool Document() {
    Space();
    const char* start = p_;
    if (!Value(0)) return false;
    if constexpr (kIndex) root_ = Made(start, {}, false);
    Space();
    return p_ == end_;
  }

  // The document's node (kIndex, after Document).
  const raw::Node& Root() const { return root_; }

 private:
  void Space() {
    while (p_ != end_ && raw::IsSpace(*p_)) ++p_;
  }

  bool Value(size_t depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return Object(depth + 1);
      case '[': return Array(depth + 1);
      case '"': return String();
      case 't': return Literal("true");
      case 'f': return Literal("false");
      case 'n': return Literal("null");
      default: return Number();
    }
  }

  // The slot of a container that opens here at depth (the document is at
  // depth 1) when its span is recorded, else kNoSlot.
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t Open(size_t depth) { return outer_ != nullptr && depth <= 2 ? outer_->Open(p_) : kNoSlot; }
  bool Closed(size_t slot, size_t mark) {
    if (slot != kNoSlot) outer_->Close(slot, p_);
    if constexpr (kIndex) {
      // The container's children, from the stage into the tape.
      first_ = nodes_->size();
      count_ = stage_->size() - mark;
      if (first_ + count_ > std::numeric_limits<uint32_t>::max()) return false;
      nodes_->insert(nodes_->end(), stage_->begin() + static_cast<std::ptrdiff_t>(mark), stage_->end());
      stage_->resize(mark);
    }
    return true;
  }
  size_t Mark() const {
    if constexpr (kIndex) {
      return stage_->size();
    } else {
      return 0;
    }
  }

  // Whether the tape may take another node; a document of more values is
  // left to the two-pass way, which keeps no table of them.
  bool Room() const { return nodes_->size() + stage_->size() < raw::Tape::kMaxNodes; }

  // The node of the value that started at start and ended at p_.
  raw::Node Made(const char* start, std::string_view key, bool key_escaped) const {
    raw::Node n;
    n.key = key;
    n.value = std::string_view(start, static_cast<size_t>(p_ - start));
    n.key_escaped = key_escaped;
    if (*start == '"') {
      n.escaped = escaped_;
    } else if (*start == '{' || *start == '[') {
      n.first = static_cast<uint32_t>(first_);
      n.count = static_cast<uint32_t>(count_);
    }
    return n;
  }

  bool Object(size_t depth) {
    if (depth > max_depth_) return false;
    const size_t slot = Open(depth);
    const size_t mark = Mark();
    ++p_;
    Space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return Closed(slot, mark);
    }
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      const char* key = p_ + 1;
      if (!String()) return false;
      const std::string_view key_text(key, static_cast<size_t>(p_ - 1 - key));
      const bool key_escaped = escaped_;
      Space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      Space();
      const char* start = p_;
      if (!Value(depth)) return false;
      if constexpr (kIndex) {
        if (!Room()) return false;
        stage_->push_back(Made(start, key_text, key_escaped));
      }
      Space();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return Closed(slot, mark);
      }
      if (*p_ != ',') return false;
      ++p_;
      Space();
    }
  }

  bool Array(size_t depth) {
    if (depth > max_depth_) return false;
    const size_t slot = Open(depth);
    const size_t mark = Mark();
    ++p_;
    Space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return Closed(slot, mark);
    }
    for (;;) {
      const char* start = p_;
      if (!Value(depth)) return false;
      if constexpr (kIndex) {
        if (!Room()) return false;
        stage_->push_back(Made(start, {}, false));
      }
      Space();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return Closed(slot, mark);
      }
      if (*p_ != ',') return false;
      ++p_;
      Space();
    }
  }

  bool String() {
    ++p_;  // the opening quote
    escaped_ = false;
    for (;;) {
      // Plain bytes eight at a time, then straight to the first special one.
      while (end_ - p_ >= 8) {
        const uint64_t special = SpecialStringBytes(word::Load(p_));
        if (special != 0) {
          p_ += word::FirstFlagged(special);
          break;
        }
        p_ += 8;
      }
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        escaped_ = true;
        if (!Escape()) return false;
      } else if (c < 0x80) {
        ++p_;
      } else {
        char32_t cp = 0;
        const std::string_view rest(p_, static_cast<size_t>(end_ - p_));
        const size_t len = Utf8Sequence(rest, 0, cp);
        if (len == 0) return false;
        p_ += len;
      }
    }
  }

  bool Escape() {
    ++p_;  // the backslash
    if (p_ == end_) return false;
    switch (*p_) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': ++p_; return true;
      case 'u': break;
      default: return false;
    }
    ++p_;
    if (end_ - p_ < 4) return false;
    const int32_t unit = Hex4(p_);
    if (unit < 0) return false;
    p_ += 4;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit < 0xD800 || unit > 0xDBFF) return true;
    // A high surrogate needs a low one right after it.
    if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
    const int32_t low = Hex4(p_ + 2);
    if (low < 0xDC00 || low > 0xDFFF) return false;
    p_ += 6;
    return true;
  }

  bool Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool Digits() {
    const char* start = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != start;
  }

  bool Number() {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      Digits();
    } else {
      return false;
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!Digits()) return false;
    }
    // An exponent can carry a number out of the double range, which the
    // parser refuses; such numbers (and very long ones) are left to it.
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) return false;
    return p_ - start <= 300;
  }

  const char* p_;
  const char* end_;
  size_t max_depth_;
  raw::OuterSpans* outer_;
  std::vector<raw::Node>* nodes_;
  std::vector<raw::Node>* stage_;
  bool escaped_ = false;  // the last string read held an escape
  size_t first_ = 0;      // the last container closed: where its children stand in the tape
  size_t count_ = 0;      // and how many
  raw::Node root_;
};

}  // namespace

bool Validate(std::string_view text, size_t max_depth) { return Checker<false>(text, max_depth).Document(); }

bool Validate(std::string_view text, raw::OuterSpans& outer) {
  return Checker<false>(text, kMaxDepth, &outer).Document();
}

namespace raw {

bool Tape::Build(std::string_view text, size_t max_depth) {
  nodes_.clear();
  stage_.clear();
  root_ = Node{};
  if (text.size() >= std::numeric_limits<uint32_t>::max()) return false;
  Checker<true> checker(text, max_depth, nullptr, &nodes_, &stage_);
  if (!checker.Document()) return false;
  root_ = checker.Root();
  return true;
}

void Tape::Trim() {
  // Room for the nodes of a page of a few hundred records is kept (a
  // gateway takes eleven).
  constexpr size_t kKept = 4096;
  if (nodes_.capacity() > kKept) std::vector<Node>().swap(nodes_);
  if (stage_.capacity() > kKept) std::vector<Node>().swap(stage_);
}

}  // namespace raw

namespace raw {

size_t SkipSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  return pos;
}

namespace {

// The position just past the closing quote of the string literal that
// opens at text[pos].
size_t StringEnd(std::string_view text, size_t pos) {
  size_t from = pos + 1;
  while (from < text.size()) {
    const void* quote = std::memchr(text.data() + from, '"', text.size() - from);
    if (quote == nullptr) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(quote) - text.data());
    // Escaped when an odd number of backslashes stands before it.
    size_t backslashes = 0;
    while (at - backslashes - 1 > pos && text[at - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at + 1;
    from = at + 1;
  }
  return text.size();
}

}  // namespace

const char* OuterSpans::EndOf(const char* begin) const {
  const auto it = std::lower_bound(spans_.begin(), spans_.end(), begin,
                                   [](const Span& s, const char* p) { return std::less<const char*>()(s.begin, p); });
  return it != spans_.end() && it->begin == begin ? it->end : nullptr;
}

size_t OuterSpans::Open(const char* begin) {
  spans_.push_back({begin, nullptr});
  return spans_.size() - 1;
}

size_t SkipValue(std::string_view text, size_t pos, const OuterSpans* outer) {
  pos = SkipSpace(text, pos);
  if (pos >= text.size()) return text.size();
  const char c = text[pos];
  if (c == '"') return StringEnd(text, pos);
  if (c == '{' || c == '[') {
    if (outer != nullptr) {
      const char* end = outer->EndOf(text.data() + pos);
      if (end != nullptr && end > text.data() + pos && end <= text.data() + text.size()) {
        return static_cast<size_t>(end - text.data());
      }
    }
    size_t depth = 0;
    while (pos < text.size()) {
      switch (text[pos]) {
        case '"':
          pos = StringEnd(text, pos);
          continue;
        case '{':
        case '[':
          ++depth;
          break;
        case '}':
        case ']':
          if (--depth == 0) return pos + 1;
          break;
        default:
          break;
      }
      ++pos;
    }
    return text.size();
  }
  // A number or a literal: up to the next delimiter.
  while (pos < text.size() && text[pos] != ',' && text[pos] != '}' && text[pos] != ']' && !IsSpace(text[pos])) {
    ++pos;
  }
  return pos;
}

void Unescape(std::string_view literal, std::string& out) {
  const std::string_view body = literal.substr(1, literal.size() >= 2 ? literal.size() - 2 : 0);
  if (body.find('\\') == std::string_view::npos) {
    // A fresh text moved in costs less than assigning into the old one
    // (the fields a decode fills start empty).
    if (out.empty()) {
      out = std::string(body);
    } else {
      out.assign(body);
    }
    return;
  }
  out.clear();
  out.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c != '\\' || i + 1 >= body.size()) {
      out += c;
      continue;
    }
    const char e = body[++i];
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        if (body.size() - (i + 1) < 4) return;
        const int32_t unit = Hex4(body.data() + i + 1);
        i += 4;
        if (unit < 0) break;
        auto cp = static_cast<char32_t>(unit);
        if (cp >= 0xD800 && cp <= 0xDBFF && body.size() - (i + 1) >= 6 && body[i + 1] == '\\' &&
            body[i + 2] == 'u') {
          const int32_t low = Hex4(body.data() + i + 3);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
            i += 6;
          }
        }
        base::AppendUtf8(out, cp);
        break;
      }
      default: out += e; break;  // " \ /
    }
  }
}

}  // namespace raw

const Value* FindMember(const Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  // Like the decoders the files and the service were written for, every
  // member whose key matches (exactly or ignoring letter case) is applied in
  // document order, so the last one wins.
  const Value* found = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.key() == name || AsciiEqualFold(it.key(), name)) found = &it.value();
  }
  return found;
}

std::string TypeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return "bool";
    case Value::value_t::string: return "string";
    case Value::value_t::array: return "array";
    case Value::value_t::object: return "object";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "number";
    default: return "value";
  }
}

}  // namespace base::json
