/*
 * Reads JSON by recursive descent into a tree of Json values. One cursor, i_, moves forward
 * through the text: Value() looks at the next non-blank character, picks the kind from it and
 * calls itself for members and items, so nesting depth is call depth. Errors are thrown as
 * exceptions, so a caller gets either the whole tree or nothing. The file loader only reads the
 * bytes and hands them to the same parser.
 */
#include "support/json.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/text.h"
#include "support/file_bytes.h"

namespace testsupport {
namespace {

class JsonParser {
 public:
  explicit JsonParser(const std::string& s) : s_(s) {}
  Json Parse() {
    Json v = Value();
    Blank();
    // Only blanks may follow the value: "1 2" parses 1, then stops here with the cursor on the 2.
    if (i_ != s_.size()) throw std::runtime_error("trailing bytes");
    return v;
  }

 private:
  void Blank() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Skips blanks but leaves the character unread, so callers can test it and then step over it
  // themselves.
  char Peek() {
    Blank();
    if (i_ >= s_.size()) throw std::runtime_error("unexpected end");
    return s_[i_];
  }
  void Expect(char c) {
    if (Peek() != c) throw std::runtime_error(std::string("expected ") + c);
    ++i_;
  }
  Json Value() {
    Json v;
    char c = Peek();
    if (c == '{') {
      v.kind = Json::kObject;
      ++i_;
      if (Peek() == '}') return ++i_, v;
      for (;;) {
        std::string key = String();
        Expect(':');
        // A repeated key keeps its last value, because the assignment replaces the earlier one.
        v.members[key] = Value();
        if (Peek() == ',') {
          ++i_;
          continue;
        }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = Json::kArray;
      ++i_;
      if (Peek() == ']') return ++i_, v;
      for (;;) {
        v.items.push_back(Value());
        if (Peek() == ',') {
          ++i_;
          continue;
        }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = Json::kString;
      v.text = String();
      return v;
    }
    if (s_.compare(i_, 4, "true") == 0) return i_ += 4, v.kind = Json::kBool, v.boolean = true, v;
    if (s_.compare(i_, 5, "false") == 0) return i_ += 5, v.kind = Json::kBool, v;
    // The kind stays at its default, kNull.
    if (s_.compare(i_, 4, "null") == 0) return i_ += 4, v;
    std::size_t start = i_;
    while (i_ < s_.size() && std::string_view("+-0123456789.eE").find(s_[i_]) != std::string::npos)
      ++i_;
    // No number character was found, so the cursor has not moved; this also catches the "]" after
    // a trailing comma in an array.
    if (start == i_) throw std::runtime_error("bad value");
    v.kind = Json::kNumber;
    v.text = s_.substr(start, i_ - start);
    v.number = std::strtod(v.text.c_str(), nullptr);
    return v;
  }
  unsigned Hex4() {
    unsigned cp = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
    i_ += 4;
    return cp;
  }
  std::string String() {
    Expect('"');
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      char e = s_[i_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          char32_t cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (Hex4() - 0xDC00);
          }
          platform::AppendUtf8(out, cp);
          break;
        }
        // Covers the quote, the backslash and the slash, which stand for themselves.
        default:
          out += e;
      }
    }
    ++i_;
    return out;
  }

  const std::string& s_;
  std::size_t i_ = 0;
};

}  // namespace

Json ParseJson(const std::string& text) { return JsonParser(text).Parse(); }

Json LoadJson(const std::string& path) { return ParseJson(ReadFileBytes(path)); }

}  // namespace testsupport
