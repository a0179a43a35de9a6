// Files held in memory behind the file layer, for tests and fuzzers: install a
// TMemoryFileClass with ScopedFileClass and every table file the reader opens
// comes from it. It can also simulate short reads and failing opens or reads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dbf/file.h"

namespace dbf {

class TMemoryFileClass final : public TFileClass {
 public:
  TMemoryFileClass();

  /// Creates or replaces a file. Names are compared exactly, with "\" read as "/".
  void SetFile(const std::string& name, std::string bytes);
  void RemoveFile(const std::string& name);
  /// The bytes of a file; nullptr when there is none.
  const std::string* FindFile(const std::string& name) const;

  /// Every Read returns at most this many bytes (0: no limit), like a pipe.
  void SetReadChunk(int bytes);
  /// The next `count` Open calls on `name` fail (the file still exists).
  void FailOpens(const std::string& name, int count);
  /// Reads of `name` stop short of `offset`; reads starting at or beyond it fail with -1.
  void FailReadsFrom(const std::string& name, std::int64_t offset);
  /// Open calls made on `name` so far, failed ones included.
  int OpenCalls(const std::string& name) const;
  /// Files open right now (to check that every object closes its files).
  int OpenFiles() const;
  /// Bytes read from `name` so far, by every file object.
  std::int64_t BytesRead(const std::string& name) const;

  std::unique_ptr<TFileHandle> NewFile() const override;
  bool FileExists(const std::string& name) const override;
  bool RenameFile(const std::string& old_name, const std::string& new_name) const override;
  bool DeleteFile(const std::string& name) const override;
  std::int64_t FileSizeOf(const std::string& name) const override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace dbf
