// A small JSON reader for test fixtures (the corpus's expected files): values as a tree.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

/// One JSON value; a missing member reads as null.
struct Json {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // strings (UTF-8) and the literal text of numbers
  std::vector<Json> items;
  std::map<std::string, Json> members;

  const Json& operator[](const std::string& key) const {
    static const Json null;
    auto it = members.find(key);
    return it == members.end() ? null : it->second;
  }
  bool IsNull() const { return kind == kNull; }
};

/// The value of the text; throws std::runtime_error where it is not JSON.
Json ParseJson(const std::string& text);
/// The value of the file's text (see ParseJson).
Json LoadJson(const std::string& path);

}  // namespace testsupport
