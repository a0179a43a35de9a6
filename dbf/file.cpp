/*
 * Sends file operations through one process-wide pointer, so that another implementation can
 * replace the operating system's files without changes to callers. The static functions of
 * TFileHandle look the pointer up at each call, while an existing file object keeps its own
 * implementation. TFile adapts the platform's file object to the handle interface and remembers
 * the name it was given.
 */
#include "dbf/file.h"

#include <limits>

#include "platform/files.h"

namespace dbf {

namespace {

std::string NamePart(const std::string& path) {
  // Either separator counts: "a\b/c.dbf" gives "c.dbf", and a path that ends in a separator gives
  // an empty name.
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class TOsFileClass final : public TFileClass {
 public:
  std::unique_ptr<TFileHandle> NewFile() const override { return std::make_unique<TFile>(); }
  bool FileExists(const std::string& name) const override { return platform::FileExists(name); }
  bool RenameFile(const std::string& old_name, const std::string& new_name) const override {
    return platform::RenameOsFile(platform::OsPath(old_name), platform::OsPath(new_name));
  }
  bool DeleteFile(const std::string& name) const override {
    return platform::DeleteOsFile(platform::OsPath(name));
  }
  std::int64_t FileSizeOf(const std::string& name) const override {
    return platform::FileSizeOf(name);
  }
  bool IsSpecialFile(const std::string& name) const override {
    return platform::IsSpecialOsFile(platform::OsPath(name));
  }
};

const TOsFileClass kOsFileClass;

}  // namespace

// Initialized with a constant address, so it is set before any dynamic initializer runs.
const TFileClass* FileClass = &kOsFileClass;

const TFileClass& OsFileClass() { return kOsFileClass; }

const TFileClass* SetFileClass(const TFileClass* file_class) {
  const TFileClass* previous = FileClass;
  // Null falls back to the OS class because the forwarding functions dereference the pointer
  // unchecked. The object is neither copied nor owned, so it must outlive its installation.
  FileClass = file_class ? file_class : &kOsFileClass;
  return previous;
}

bool TFileHandle::FileExists(const std::string& name) { return FileClass->FileExists(name); }

bool TFileHandle::RenameFile(const std::string& old_name, const std::string& new_name) {
  return FileClass->RenameFile(old_name, new_name);
}

bool TFileHandle::DeleteFile(const std::string& name) { return FileClass->DeleteFile(name); }

std::int64_t TFileHandle::FileSizeOf(const std::string& name) {
  return FileClass->FileSizeOf(name);
}

bool TFileHandle::IsSpecialFile(const std::string& name) { return FileClass->IsSpecialFile(name); }

// During destruction this call runs TFile's own Close, even for a derived class.
TFile::~TFile() { Close(); }

bool TFile::Open(const std::string& name, int access) {
  // Releases a file still held, so one object can be opened repeatedly.
  Close();
  // Any unknown access value opens for reading.
  auto os_access = access == kAccessWrite       ? platform::OsFile::kWrite
                   : access == kAccessReadWrite ? platform::OsFile::kReadWrite
                                                : platform::OsFile::kRead;
  File.Open(platform::OsPath(name), os_access);
  // The names are stored whatever the outcome; success is judged by IsOpen alone.
  FullName = name;
  FileName = NamePart(name);
  return IsOpen();
}

bool TFile::CreateNew(const std::string& name) {
  Close();
  File.Create(platform::OsPath(name));
  FullName = name;
  FileName = NamePart(name);
  return IsOpen();
}

int TFile::Read(void* buffer, int count) { return File.Read(buffer, count); }

int TFile::Write(const void* buffer, int count) { return File.Write(buffer, count); }

std::int32_t TFile::Seek(std::int32_t offset, int origin) {
  std::int64_t position = Seek64(offset, origin);
  // A failure's -1 passes through unchanged. A position such as 3000000000 also returns -1,
  // although the file has already moved there; Seek64 reports it in full.
  return position > std::numeric_limits<std::int32_t>::max() ? -1
                                                             : static_cast<std::int32_t>(position);
}

std::int64_t TFile::Seek64(std::int64_t offset, int origin) {
  // An unknown origin counts from the start of the file.
  auto os_origin = origin == kSeekCurrent ? platform::OsFile::kFromCurrent
                   : origin == kSeekEnd   ? platform::OsFile::kFromEnd
                                          : platform::OsFile::kFromStart;
  return File.Seek(offset, os_origin);
}

void TFile::Close() {
  File.Close();
  FileName.clear();
  FullName.clear();
}

std::int64_t TFile::Size() { return File.Size(); }

}  // namespace dbf
