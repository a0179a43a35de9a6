// A DBF file mapped whole, and the number cells read as a plain reader reads them: the
// floor the CSV export is measured against (bench_csv_export, bench_csv_floor).
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace bench {

// One DBF file mapped whole, with the offsets of its fields.
class MappedTable {
 public:
  explicit MappedTable(const char* path) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 32) {
      size_ = static_cast<std::size_t>(st.st_size);
      void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data_ = static_cast<const char*>(p);
        madvise(p, size_, MADV_SEQUENTIAL);
      }
    }
    close(fd);
    if (!data_) return;
    auto u16 = [&](std::size_t at) {
      return static_cast<std::size_t>(static_cast<unsigned char>(data_[at]) |
                                      static_cast<unsigned char>(data_[at + 1]) << 8);
    };
    header_ = u16(8);
    record_ = u16(10);
    std::size_t offset = 1;
    for (std::size_t at = 32; at + 32 <= header_ && data_[at] != 0x0D; at += 32) {
      std::string name(data_ + at, strnlen(data_ + at, 11));
      const auto len = static_cast<unsigned char>(data_[at + 16]);
      fields_[name] = {offset, len};
      offset += len;
    }
  }
  ~MappedTable() {
    if (data_) munmap(const_cast<char*>(data_), size_);
  }
  MappedTable(const MappedTable&) = delete;
  MappedTable& operator=(const MappedTable&) = delete;

  struct Field {
    std::size_t offset = 0, len = 0;
  };
  std::optional<Field> field(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? std::nullopt : std::optional<Field>(it->second);
  }
  std::size_t records() const {
    return data_ && record_ ? (size_ - std::min(size_, header_)) / record_ : 0;
  }
  const char* record(std::size_t i) const { return data_ + header_ + i * record_; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0, header_ = 0, record_ = 0;
  std::map<std::string, Field> fields_;
};

// A number cell: blanks, a sign, digits, a point and digits; what a plain reader does.
inline double ParseCell(const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  bool negative = i < n && p[i] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int decimals = -1;
  for (; i < n; ++i) {
    if (p[i] >= '0' && p[i] <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(p[i] - '0');
      if (decimals >= 0) ++decimals;
    } else if (p[i] == '.') {
      decimals = 0;
    } else {
      break;
    }
  }
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  double v = static_cast<double>(mantissa) / kScale[std::clamp(decimals, 0, 10)];
  return negative ? -v : v;
}

}  // namespace bench
