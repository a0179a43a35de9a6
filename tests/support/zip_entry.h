// One file of a ZIP archive (a workbook's worksheet), read whole with minizip; only for
// tests that link it.
#pragma once

#include <minizip/unzip.h>

#include <string>

namespace testsupport {

/// The bytes of `entry` in the archive `zip`; empty when either is missing.
inline std::string ZipEntry(const std::string& zip, const std::string& entry) {
  unzFile file = unzOpen64(zip.c_str());
  if (!file) return {};
  std::string data;
  if (unzLocateFile(file, entry.c_str(), 0) == UNZ_OK && unzOpenCurrentFile(file) == UNZ_OK) {
    char buffer[65536];
    int got;
    while ((got = unzReadCurrentFile(file, buffer, sizeof buffer)) > 0) data.append(buffer, got);
    unzCloseCurrentFile(file);
  }
  unzClose(file);
  return data;
}

}  // namespace testsupport
