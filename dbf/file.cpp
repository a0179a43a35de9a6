#include "dbf/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/files.h"

namespace dbf {

namespace {

std::string NamePart(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int OsFlags(int access) {
  switch (access) {
    case kAccessWrite:
      return O_WRONLY;
    case kAccessReadWrite:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

int OsWhence(int origin) {
  switch (origin) {
    case kSeekCurrent:
      return SEEK_CUR;
    case kSeekEnd:
      return SEEK_END;
    default:
      return SEEK_SET;
  }
}

class TOsFileClass final : public TFileClass {
 public:
  std::unique_ptr<TFileHandle> NewFile() const override { return std::make_unique<TFile>(); }
  bool FileExists(const std::string& name) const override { return platform::FileExists(name); }
  bool RenameFile(const std::string& old_name, const std::string& new_name) const override {
    return std::rename(platform::OsPath(old_name).c_str(), platform::OsPath(new_name).c_str()) == 0;
  }
  bool DeleteFile(const std::string& name) const override {
    return ::unlink(platform::OsPath(name).c_str()) == 0;
  }
  std::int64_t FileSizeOf(const std::string& name) const override {
    return platform::FileSizeOf(name);
  }
  bool IsSpecialFile(const std::string& name) const override {
    struct stat st;
    return ::stat(platform::OsPath(name).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  }
};

const TOsFileClass kOsFileClass;

}  // namespace

const TFileClass* FileClass = &kOsFileClass;

const TFileClass& OsFileClass() { return kOsFileClass; }

const TFileClass* SetFileClass(const TFileClass* file_class) {
  const TFileClass* previous = FileClass;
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

TFile::~TFile() { Close(); }

bool TFile::Open(const std::string& name, int access) {
  Close();
  // O_NONBLOCK: a FIFO swapped in after the caller's check must not wait for a writer.
  Handle = ::open(platform::OsPath(name).c_str(), OsFlags(access) | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (Handle >= 0 && (::fstat(Handle, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(Handle);
    Handle = -1;
  }
  if (Handle >= 0) ::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) & ~O_NONBLOCK);
  FullName = name;
  FileName = NamePart(name);
  return IsOpen();
}

bool TFile::CreateNew(const std::string& name) {
  Close();
  Handle = ::open(platform::OsPath(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FullName = name;
  FileName = NamePart(name);
  return IsOpen();
}

int TFile::Read(void* buffer, int count) {
  if (!IsOpen() || count < 0) return -1;
  ssize_t got;
  do {
    got = ::read(Handle, buffer, static_cast<std::size_t>(count));
  } while (got < 0 && errno == EINTR);
  return static_cast<int>(got);
}

int TFile::Write(const void* buffer, int count) {
  if (!IsOpen() || count < 0) return -1;
  ssize_t put;
  do {
    put = ::write(Handle, buffer, static_cast<std::size_t>(count));
  } while (put < 0 && errno == EINTR);
  return static_cast<int>(put);
}

std::int32_t TFile::Seek(std::int32_t offset, int origin) {
  std::int64_t position = Seek64(offset, origin);
  return position > std::numeric_limits<std::int32_t>::max() ? -1
                                                             : static_cast<std::int32_t>(position);
}

std::int64_t TFile::Seek64(std::int64_t offset, int origin) {
  if (!IsOpen()) return -1;
  return ::lseek(Handle, static_cast<off_t>(offset), OsWhence(origin));
}

void TFile::Close() {
  if (Handle >= 0) ::close(Handle);
  Handle = -1;
  FileName.clear();
  FullName.clear();
}

std::int64_t TFile::Size() {
  struct stat st;
  if (!IsOpen() || ::fstat(Handle, &st) != 0) return -1;
  return st.st_size;
}

}  // namespace dbf
