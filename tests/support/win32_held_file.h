// A file held open by "another program" (Windows builds only): a handle of its own with the
// access and share mode a test names, closed when the object goes.
#pragma once

#include <windows.h>

#include <filesystem>

namespace testsupport {

class HeldFile {
 public:
  HeldFile(const std::filesystem::path& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() {
    if (IsOpen()) ::CloseHandle(handle_);
  }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

}  // namespace testsupport
