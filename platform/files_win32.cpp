// The Windows side of the file layer: every name goes to the wide-character API.
#include <windows.h>
// windows.h names its own ReplaceFile; this file defines platform::ReplaceFile.
#undef ReplaceFile

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/os_file.h"
#include "platform/text.h"
#include "platform/wide_text.h"

namespace platform {

using namespace platform::literals;

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A failed CreateFileW becomes -1, so Open and Create can store the result in handle_ at once and
// ask IsOpen afterwards.
std::intptr_t FromHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

DWORD DesiredAccess(OsFile::Access access) {
  switch (access) {
    case OsFile::kWrite:
      return GENERIC_WRITE;
    case OsFile::kReadWrite:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

// A table read is shared with other readers only: a program holding it open for writing
// makes the open fail (the reader's wait mode tries again), and while it is read no one
// can open it for writing, nor remove or replace it (the table and its memo file stay a
// pair). A file opened for writing is shared with no one.
DWORD ShareMode(OsFile::Access access) { return access == OsFile::kRead ? FILE_SHARE_READ : 0; }

DWORD MoveMethod(OsFile::Origin origin) {
  switch (origin) {
    case OsFile::kFromCurrent:
      return FILE_CURRENT;
    case OsFile::kFromEnd:
      return FILE_END;
    default:
      return FILE_BEGIN;
  }
}

// The system's text for an error, in code page 1251 whatever the ANSI code page (the C
// library's text would be in that one).
std::string OsError(DWORD err) {
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text != nullptr ? text : L"", n);
  if (text != nullptr) ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                           wide.back() == L'.'))
    wide.pop_back();
  if (wide.empty()) return "error " + std::to_string(err);
  return Utf8ToCp1251(Utf8FromWide(wide));
}

// The folder of a UTF-8 OS path, "." for a bare name.
std::string OsFolderOf(const std::string& os_path) {
  // TempFile::Create adds its own backslash, so the slash is cut off: C:\data\a.txt gives C:\data.
  // Only a drive root keeps it, C:\a.txt giving C:\, since C: alone would name the current folder
  // of that drive.
  std::size_t slash = os_path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return os_path.substr(0, slash + (slash == 2 && os_path[1] == ':' ? 1 : 0));
}

std::string RandomHex() {
  static std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // Each draw gives its low four bits as one digit, for example 0x2B & 15 = 11 gives b, so the 16
  // digits carry 64 bits.
  for (int i = 0; i < 16; ++i) hex += kHex[device() & 15];
  return hex;
}

// Both codes are needed: creating with CREATE_NEW reports ERROR_FILE_EXISTS, a move without
// replacing reports ERROR_ALREADY_EXISTS.
bool NameTaken(DWORD err) { return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS; }

// A new file of a folder under an unpredictable name, removed again unless Commit
// says it has been moved into place; the interrupt handler removes it too.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // The handle goes first: the file was opened without sharing, so deleting it while it is open
  // would fail. An empty path_ means there is nothing to delete. guard_ is destroyed after this
  // body, so the path stays registered until the delete has been tried.
  ~TempFile() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    if (!path_.empty()) ::DeleteFileW(WideFromUtf8(path_).c_str());
  }

  // Creates the file; empty on success, else the OS's reason.
  std::string Create(const std::string& os_folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = os_folder + "\\.obz-" + RandomHex() + ".tmp";
      HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        handle_ = h;
        path_ = std::move(path);
        guard_ = std::make_unique<RemoveOnInterrupt>(path_);
        return {};
      }
      if (!NameTaken(::GetLastError())) return OsError(::GetLastError());
    }
    return "не нашлось свободного имени для временного файла"_w;
  }

  // Writes a part of a scratch file at the end; empty on success, else the OS's reason.
  std::string CopyFrom(const ScratchFile& file, std::uint64_t offset, std::uint64_t size) {
    ::SetLastError(ERROR_SUCCESS);
    if (file.CopyTo(reinterpret_cast<std::intptr_t>(handle_), offset, size)) return {};
    // The last error was cleared before the copy, so a failure that sets none is reported as a
    // read fault and not as a stale error from an earlier call.
    const DWORD error = ::GetLastError();
    return OsError(error != ERROR_SUCCESS ? error : ERROR_READ_FAULT);
  }

  // Writes the bytes at the end; empty on success, else the OS's reason.
  std::string Write(std::string_view bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      // WriteFile takes a 32-bit count, so large input goes out in pieces of at most 1 GiB: 2.5
      // GiB takes writes of 1, 1 and 0.5 GiB when each is written in full.
      DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
      DWORD put = 0;
      if (!::WriteFile(handle_, at, chunk, &put, nullptr)) return OsError(::GetLastError());
      // A write that succeeds with no bytes could keep this loop running forever, so it is
      // reported as a full disk.
      if (put == 0) return OsError(ERROR_DISK_FULL);
      at += put;
      left -= put;
    }
    return {};
  }

  // Flushes the file to the disk and closes it; empty on success, else the OS's reason.
  std::string Finish() {
    if (!::FlushFileBuffers(handle_)) return OsError(::GetLastError());
    // handle_ is reset before the close so that the destructor can't close the same handle again.
    // After a failed flush it stays set and the destructor closes it.
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(h)) return OsError(::GetLastError());
    return {};
  }

  std::string WriteAll(std::string_view bytes) {
    std::string error = Write(bytes);
    return error.empty() ? Finish() : error;
  }

  const std::string& Path() const { return path_; }
  // To be called only after the file was moved away: clearing path_ stops the destructor from
  // deleting, and dropping the guard takes the old name off the interrupt list.
  void Commit() {
    path_.clear();
    guard_.reset();
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string path_;
  std::unique_ptr<RemoveOnInterrupt> guard_;
};

constexpr int kMaxNumbered = 9999;

}  // namespace

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
  std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return ::_wfopen(path.c_str(), wide_mode.c_str());
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy.
bool RenameOsFile(std::string_view old_os_path, std::string_view new_os_path) {
  return ::MoveFileExW(WideFromUtf8(old_os_path).c_str(), WideFromUtf8(new_os_path).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

bool DeleteOsFile(std::string_view os_path) {
  return ::DeleteFileW(WideFromUtf8(os_path).c_str()) != 0;
}

bool OsFile::Open(std::string_view os_path, Access access) {
  Close();
  handle_ = FromHandle(::CreateFileW(WideFromUtf8(os_path).c_str(), DesiredAccess(access),
                                     ShareMode(access), nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  // Regular files only: no pipe, console or other device.
  if (IsOpen() && ::GetFileType(AsHandle(handle_)) != FILE_TYPE_DISK) Close();
  return IsOpen();
}

bool OsFile::Create(std::string_view os_path) {
  Close();
  handle_ = FromHandle(::CreateFileW(WideFromUtf8(os_path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                     nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return IsOpen();
}

int OsFile::Read(void* buffer, int count) {
  // A negative count is refused because the cast would turn -1 into 4294967295. The result may be
  // smaller than count, and for a positive count 0 means the end of the file.
  if (!IsOpen() || count < 0) return -1;
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle_), buffer, static_cast<DWORD>(count), &got, nullptr)) return -1;
  return static_cast<int>(got);
}

int OsFile::Write(const void* buffer, int count) {
  if (!IsOpen() || count < 0) return -1;
  DWORD put = 0;
  if (!::WriteFile(AsHandle(handle_), buffer, static_cast<DWORD>(count), &put, nullptr)) return -1;
  return static_cast<int>(put);
}

// Returns the new position from the start of the file: kFromEnd with offset -10 in a 100-byte file
// gives 90. A target before the start fails with -1.
std::int64_t OsFile::Seek(std::int64_t offset, Origin origin) {
  if (!IsOpen()) return -1;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!::SetFilePointerEx(AsHandle(handle_), distance, &position, MoveMethod(origin))) return -1;
  return position.QuadPart;
}

std::int64_t OsFile::Size() const {
  LARGE_INTEGER size;
  if (!IsOpen() || !::GetFileSizeEx(AsHandle(handle_), &size)) return -1;
  return size.QuadPart;
}

void OsFile::Close() {
  if (IsOpen()) ::CloseHandle(AsHandle(handle_));
  handle_ = kClosed;
}

WriteOutcome ReplaceFileFromPieces(std::string_view path1251,
                                   const std::function<std::string(const FileSinks&)>& content) {
  WriteOutcome outcome{std::string(path1251), {}};
  std::string os_path = OsPath(path1251);
  if (os_path.empty()) {
    outcome.error = "нет имени файла"_w;
    return outcome;
  }
  TempFile temp;
  outcome.error = temp.Create(OsFolderOf(os_path));
  if (!outcome.error.empty()) return outcome;
  std::string write_error;
  FileSinks sinks;
  sinks.bytes = [&](std::string_view piece) {
    if (write_error.empty()) write_error = temp.Write(piece);
    return write_error.empty();
  };
  sinks.scratch = [&](const ScratchFile& file, std::uint64_t offset, std::uint64_t size) {
    if (write_error.empty()) write_error = temp.CopyFrom(file, offset, size);
    return write_error.empty();
  };
  const std::string content_error = content(sinks);
  outcome.error = !write_error.empty() ? write_error : content_error;
  if (outcome.error.empty()) outcome.error = temp.Finish();
  if (!outcome.error.empty()) return outcome;
  if (!::MoveFileExW(WideFromUtf8(temp.Path()).c_str(), WideFromUtf8(os_path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    outcome.error = OsError(::GetLastError());
    return outcome;
  }
  temp.Commit();
  return outcome;
}

// The scratch file is one to be deleted when it is closed, in the temporary folder: it is
// written into the target the usual way.
bool ReplaceFileWithScratch(std::string_view, ScratchFile&) { return false; }

WriteOutcome WriteNewFile(std::string_view path1251, std::string_view bytes) {
  WriteOutcome outcome{std::string(path1251), {}};
  std::string os_path = OsPath(path1251);
  if (os_path.empty()) {
    outcome.error = "нет имени файла"_w;
    return outcome;
  }
  TempFile temp;
  outcome.error = temp.Create(OsFolderOf(os_path));
  if (outcome.error.empty()) outcome.error = temp.WriteAll(bytes);
  if (!outcome.error.empty()) return outcome;
  for (int n = 1; n <= kMaxNumbered; ++n) {
    outcome.path = NumberedName(path1251, n);
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (::MoveFileExW(WideFromUtf8(temp.Path()).c_str(), WideFromUtf8(OsPath(outcome.path)).c_str(),
                      MOVEFILE_WRITE_THROUGH)) {
      temp.Commit();
      return outcome;
    }
    if (!NameTaken(::GetLastError())) {
      outcome.error = OsError(::GetLastError());
      return outcome;
    }
  }
  outcome.error = "все имена с номерами уже заняты"_w;
  return outcome;
}

WriteOutcome ReserveNewFile(std::string_view path1251) {
  WriteOutcome outcome{std::string(path1251), {}};
  for (int n = 1; n <= kMaxNumbered; ++n) {
    outcome.path = NumberedName(path1251, n);
    std::string os_path = OsPath(outcome.path);
    if (os_path.empty()) {
      outcome.error = "нет имени файла"_w;
      return outcome;
    }
    HANDLE h = ::CreateFileW(WideFromUtf8(os_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return outcome;
    }
    if (!NameTaken(::GetLastError())) {
      outcome.error = OsError(::GetLastError());
      return outcome;
    }
  }
  outcome.error = "все имена с номерами уже заняты"_w;
  return outcome;
}

namespace {

// The text of a wide path in the ANSI code page; empty when a character has none there.
std::string AnsiText(const std::wstring& wide) {
  if (wide.empty()) return {};
  BOOL lossy = FALSE;
  int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return {};
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        text.data(), n, nullptr, &lossy);
  return lossy ? std::string() : text;
}

}  // namespace

std::string CrtPath(std::string_view os_path) {
  std::wstring wide = WideFromUtf8(os_path);
  std::string ansi = AnsiText(wide);
  if (!ansi.empty()) return ansi;
  // The folder exists: its short name has only characters of the code page.
  std::size_t slash = wide.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::string(os_path);
  std::wstring folder = wide.substr(0, slash);
  std::wstring short_folder(MAX_PATH + 1, L'\0');
  DWORD n = ::GetShortPathNameW(folder.c_str(), short_folder.data(),
                                static_cast<DWORD>(short_folder.size()));
  if (n == 0 || n > short_folder.size()) return std::string(os_path);
  short_folder.resize(n);
  std::string short_ansi = AnsiText(short_folder + wide.substr(slash));
  return short_ansi.empty() ? std::string(os_path) : short_ansi;
}

std::string FolderWriteProblem(std::string_view folder1251) {
  std::string os_folder = folder1251.empty() ? std::string(".") : OsPath(folder1251);
  DWORD attributes = ::GetFileAttributesW(WideFromUtf8(os_folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OsError(::GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return OsError(ERROR_DIRECTORY);
  // Read-only attributes do not say whether files may be made there (access lists do):
  // a file made and removed again does.
  TempFile probe;
  return probe.Create(os_folder);
}

bool RemoveFile(std::string_view path1251) {
  std::wstring os_path = WideFromUtf8(OsPath(path1251));
  if (::DeleteFileW(os_path.c_str())) return true;
  DWORD err = ::GetLastError();
  // A file that is already missing counts as removed, which DeleteOsFile reports as a failure.
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

}  // namespace platform
