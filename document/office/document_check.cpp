/*
 * Screens a document by its container structure, without unpacking or rendering it. The extension
 * picks one check, which returns a Russian text for the first problem it meets, or an empty string
 * when it meets none. The checks share no state and only read the caller's bytes. The OLE and zip
 * checks test sizes before reading fields, because the little-endian reader does no bounds
 * checking.
 */
#include "document/office/document_check.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/files.h"

namespace document::office {

namespace {

// Walks from the highest byte down, so the bytes 09 00 give 9. The caller guarantees that `at +
// size` lies inside `bytes`; `size` is at most 4.
std::uint32_t Le(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// An OLE compound file: the signature, a sector size of 512 or 4096 bytes, and every
// sector the header names (the FAT sectors it lists and the first directory sector)
// inside the file, so that a cut file fails.
std::string CompoundFileProblem(std::string_view bytes) {
  static constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (bytes.size() < 512 || bytes.substr(0, 8) != kSignature) return "не составной файл OLE";
  std::uint32_t shift = Le(bytes, 0x1E, 2);
  if (shift != 9 && shift != 12) return "невозможный размер сектора";
  const std::uint64_t sector = std::uint64_t{1} << shift;
  // Counts whole sectors only: 1600 bytes with 512-byte sectors give (1600 - 512) / 512 = 2, so
  // indexes 0 and 1 are valid. The min keeps the subtraction from wrapping when the file is
  // shorter than one 4096-byte sector.
  const std::uint64_t sectors = (bytes.size() - std::min<std::uint64_t>(bytes.size(), sector)) /
                                sector;  // after the header sector
  auto inside = [&](std::uint32_t index) { return index < sectors; };
  std::uint32_t fat_sectors = Le(bytes, 0x2C, 4);
  if (fat_sectors == 0 || fat_sectors > sectors) return "обрезан (FAT)";
  // The header has room for 109 FAT entries: 0x4C + 4 * 109 = 512, so these reads stay within the
  // size checked above.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(fat_sectors, 109); ++i)
    if (!inside(Le(bytes, 0x4C + 4 * i, 4))) return "обрезан (сектор FAT за концом файла)";
  if (!inside(Le(bytes, 0x30, 4))) return "обрезан (каталог за концом файла)";
  return {};
}

// A zip archive: the end record, a central directory inside the file, and the names
// of the parts it lists.
std::string ZipProblem(std::string_view bytes, std::initializer_list<std::string_view> parts) {
  if (bytes.size() < 22 || bytes.substr(0, 4) != "PK\x03\x04") return "не архив zip";
  // The end record takes 22 bytes plus a comment of up to 65535, so its signature cannot start
  // earlier than this.
  const std::size_t lowest = bytes.size() > 22 + 65535 ? bytes.size() - 22 - 65535 : 0;
  std::size_t end = std::string_view::npos;
  for (std::size_t at = bytes.size() - 22;; --at) {
    if (bytes.substr(at, 4) == "PK\x05\x06") {
      end = at;
      break;
    }
    // Leaving before the decrement keeps the unsigned `at` from wrapping below 0.
    if (at == lowest) break;
  }
  if (end == std::string_view::npos) return "обрезан (нет каталога zip)";
  const std::uint32_t entries = Le(bytes, end + 10, 2);
  const std::uint64_t dir_size = Le(bytes, end + 12, 4);
  const std::uint64_t dir_start = Le(bytes, end + 16, 4);
  // The sum is 64-bit, so two large 32-bit fields cannot wrap past this test.
  if (dir_start + dir_size > end) return "обрезан (каталог zip за концом файла)";
  std::set<std::string_view> names;
  std::size_t at = dir_start;
  for (std::uint32_t i = 0; i < entries; ++i) {
    if (at + 46 > end || bytes.substr(at, 4) != "PK\x01\x02") return "повреждён каталог zip";
    const std::size_t name_size = Le(bytes, at + 28, 2);
    // Fixed part, name, extra field and comment: "word/document.xml" alone gives 46 + 17 = 63.
    const std::size_t record = 46 + name_size + Le(bytes, at + 30, 2) + Le(bytes, at + 32, 2);
    if (at + record > end || Le(bytes, at + 42, 4) >= dir_start) return "повреждён каталог zip";
    names.insert(bytes.substr(at + 46, name_size));
    at += record;
  }
  for (std::string_view part : parts)
    if (!names.contains(part)) return "внутри нет " + std::string(part);
  return {};
}

std::string PdfProblem(std::string_view bytes) {
  if (!bytes.starts_with("%PDF-")) return "не документ PDF";
  // Some bytes may follow the marker, so it is searched for in the last 1024.
  std::string_view tail = bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 1024));
  if (tail.find("%%EOF") == std::string_view::npos) return "обрезан (нет %%EOF)";
  return {};
}

std::string RtfProblem(std::string_view bytes) {
  if (!bytes.starts_with("{\\rtf")) return "не документ RTF";
  // The explicit length 5 keeps the zero byte in the set, so zero padding is skipped too.
  std::size_t last = bytes.find_last_not_of(std::string_view(" \t\r\n\0", 5));
  if (last == std::string_view::npos || bytes[last] != '}')
    return "обрезан (нет закрывающей скобки)";
  return {};
}

}  // namespace

std::string DocumentFormatProblem(std::string_view bytes, std::string_view ext) {
  // ".DOCX:x" becomes ".docx" here and "docx" below.
  std::string format = platform::LowerCase1251(ext.substr(0, ext.find(':')));
  if (format.starts_with(".")) format.erase(0, 1);
  if (format == "doc") return CompoundFileProblem(bytes);
  if (format == "docx") return ZipProblem(bytes, {"[Content_Types].xml", "word/document.xml"});
  if (format == "odt") return ZipProblem(bytes, {"mimetype", "content.xml"});
  if (format == "pdf") return PdfProblem(bytes);
  if (format == "rtf") return RtfProblem(bytes);
  return {};
}

}  // namespace document::office
