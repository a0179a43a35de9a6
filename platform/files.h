// Path handling of the file layer. Paths inside the program are code page 1251
// and may use "\" or "/"; the OS gets UTF-8 with "/". Like Windows, a name is
// found case-insensitively when the exact one does not exist.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// The lower-case form of a 1251 byte (Latin and Cyrillic letters); others unchanged.
char LowerCase1251(char c);
/// The lower-case form of a 1251 text, the form in which names compare ignoring case.
std::string LowerCase1251(std::string_view text);
/// True when both 1251 texts are equal ignoring the case of Latin and Cyrillic letters.
bool SameText1251(std::string_view a, std::string_view b);

/// The UTF-8 path for the OS: "\" becomes "/"; each component that does not
/// exist under its exact name is replaced by the single entry of its folder
/// that matches it ignoring case. With no such entry, or more than one, the
/// exact name is kept (and the rest of the path is not searched).
std::string OsPath(std::string_view path1251);

/// True when the path names an existing file (a folder is not a file).
bool FileExists(std::string_view path1251);

/// Size in bytes of an existing regular file; -1 when it is missing or not a file.
std::int64_t FileSizeOf(std::string_view path1251);

/// The process's current directory in code page 1251, without a trailing separator.
std::string CurrentDirectory();

/// Creates or overwrites a file with `bytes`; false when it cannot be written whole.
bool WriteTextFile(std::string_view path1251, std::string_view bytes);

}  // namespace platform
