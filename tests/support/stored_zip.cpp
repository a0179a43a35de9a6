/*
 * Builds the archive in one pass over the entries, growing the local section and the central
 * directory side by side. Joining them and adding the end record completes the zip. The fields are
 * fixed-width and unchecked, so entry counts and name lengths must fit 16 bits, and sizes and
 * offsets 32.
 */
#include "support/stored_zip.h"

#include <array>
#include <cstdint>

namespace testsupport {

namespace {

std::uint32_t Crc32(const std::string& bytes) {
  // The table is built on the first call and reused afterwards.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> made{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Appends `v` in `size` little-endian bytes.
void Le(std::string& out, std::uint64_t v, int size) {
  // The lowest byte goes first: 20 in two bytes becomes 0x14 0x00.
  for (int i = 0; i < size; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string local, central;
  for (const auto& entry : entries) {
    const std::string& name = entry.first;
    const std::string& bytes = entry.second;
    // Taken before this entry's header is appended, so it marks where that header starts. After a
    // first entry named "a" with 3 bytes, the next offset is 4 + 26 + 1 + 3 = 34.
    const std::size_t offset = local.size();
    const std::uint32_t crc = Crc32(bytes);
    // version needed, flags, method (stored), time, date 1 January 1980
    const auto header = [&](std::string& out) {
      Le(out, 10, 2);
      Le(out, 0, 2);
      Le(out, 0, 2);
      Le(out, 0, 2);
      Le(out, (0 << 9) | (1 << 5) | 1, 2);
      Le(out, crc, 4);
      // Compressed and uncompressed sizes are equal because the contents are stored as they are.
      Le(out, bytes.size(), 4);
      Le(out, bytes.size(), 4);
      Le(out, name.size(), 2);
      Le(out, 0, 2);  // extra field
    };
    local += "PK\x03\x04";
    header(local);
    local += name;
    local += bytes;
    central += "PK\x01\x02";
    Le(central, 20, 2);  // version made by
    header(central);
    Le(central, 0, 2);  // comment
    Le(central, 0, 2);  // disk
    Le(central, 0, 2);  // internal attributes
    Le(central, 0, 4);  // external attributes
    Le(central, offset, 4);
    central += name;
  }
  std::string zip = local + central;
  zip += "PK\x05\x06";
  Le(zip, 0, 4);  // disk numbers
  Le(zip, entries.size(), 2);
  Le(zip, entries.size(), 2);
  Le(zip, central.size(), 4);
  // The central directory starts right after the local section, so that section's size is its
  // offset.
  Le(zip, local.size(), 4);
  Le(zip, 0, 2);  // comment
  return zip;
}

}  // namespace testsupport
