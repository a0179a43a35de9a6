// The file layer under the DBF reader: an abstract file handle, the operating
// system's files, and the process-wide file class through which the reader
// creates its files. Tests and fuzzers install another file class (see
// dbf/memory_file.h) to feed bytes from memory or to simulate failures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os_file.h"

namespace dbf {

/// Access of TFileHandle::Open.
enum : int { kAccessRead = 0, kAccessWrite = 1, kAccessReadWrite = 2 };
/// Origin of TFileHandle::Seek and Seek64.
enum : int { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

/// An open (or closed) file. Names are code page 1251 paths with "\" or "/".
/// Destroying a file object closes it first.
class TFileHandle {
 public:
  virtual ~TFileHandle() = default;

  /// Opens an existing file with kAccessRead, kAccessWrite or kAccessReadWrite.
  virtual bool Open(const std::string& name, int access) = 0;
  virtual bool IsOpen() const = 0;
  /// Creates or truncates a file, open for reading and writing.
  virtual bool CreateNew(const std::string& name) = 0;
  /// Bytes read (0 at the end of the file, -1 on an error or when closed).
  virtual int Read(void* buffer, int count) = 0;
  /// Bytes written (-1 on an error or when closed).
  virtual int Write(const void* buffer, int count) = 0;
  /// The new position, or -1 (also when it does not fit in 32 bits).
  virtual std::int32_t Seek(std::int32_t offset, int origin) = 0;
  /// The new position, or -1.
  virtual std::int64_t Seek64(std::int64_t offset, int origin) = 0;
  virtual void Close() = 0;
  /// Size of the open file; -1 when unknown.
  virtual std::int64_t Size() = 0;

  // Class operations: forwarded to the file class held in FileClass.
  static bool FileExists(const std::string& name);
  static bool RenameFile(const std::string& old_name, const std::string& new_name);
  static bool DeleteFile(const std::string& name);
  /// Size of a named file; -1 when it is missing.
  static std::int64_t FileSizeOf(const std::string& name);
  static bool IsSpecialFile(const std::string& name);

  /// The name part of the open file's path; empty when closed.
  std::string FileName;
  /// The name passed to Open or CreateNew; empty when closed.
  std::string FullName;
};

/// A file of the operating system. Paths go through platform::OsPath ("\" to
/// "/" and a case-insensitive fallback on POSIX). Opened without sharing on
/// Windows; POSIX has no mandatory locks, so nothing is emulated there. Open
/// opens regular files only (without waiting for a FIFO's writer); CreateNew any.
class TFile : public TFileHandle {
 public:
  TFile() = default;
  ~TFile() override;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  bool Open(const std::string& name, int access) override;
  bool IsOpen() const override { return File.IsOpen(); }
  bool CreateNew(const std::string& name) override;
  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  std::int32_t Seek(std::int32_t offset, int origin) override;
  std::int64_t Seek64(std::int64_t offset, int origin) override;
  void Close() override;
  std::int64_t Size() override;

  /// The OS file.
  platform::OsFile File;
};

/// A "class reference" of the file layer: makes new file objects and answers
/// the class operations. Implementations must be usable from several threads at
/// once: the form tables are read side by side, each file object on one thread.
class TFileClass {
 public:
  virtual ~TFileClass() = default;
  virtual std::unique_ptr<TFileHandle> NewFile() const = 0;
  virtual bool FileExists(const std::string& name) const = 0;
  virtual bool RenameFile(const std::string& old_name, const std::string& new_name) const = 0;
  virtual bool DeleteFile(const std::string& name) const = 0;
  virtual std::int64_t FileSizeOf(const std::string& name) const = 0;
  /// True when `name` names something that is no regular file: a FIFO, a directory or a
  /// device, whose reads would block, fail or never end. False by default.
  virtual bool IsSpecialFile(const std::string& name) const {
    (void)name;
    return false;
  }
};

/// The file class of TFile: the operating system's files.
const TFileClass& OsFileClass();

/// The process-wide file class used for every table file; OsFileClass() at
/// start. Never null: assign through SetFileClass or ScopedFileClass.
extern const TFileClass* FileClass;

/// Installs `file_class` (nullptr: the OS files); returns the previous one.
const TFileClass* SetFileClass(const TFileClass* file_class);

/// Installs a file class for the lifetime of the object (tests, fuzzers).
class ScopedFileClass {
 public:
  explicit ScopedFileClass(const TFileClass& file_class) : previous_(SetFileClass(&file_class)) {}
  ~ScopedFileClass() { SetFileClass(previous_); }
  ScopedFileClass(const ScopedFileClass&) = delete;
  ScopedFileClass& operator=(const ScopedFileClass&) = delete;

 private:
  const TFileClass* previous_;
};

}  // namespace dbf
