// Finding and running programs on Windows. A program runs in a job object
// that kills it, and whatever it starts, when the job's last handle closes: at
// the time limit, or when the caller dies.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

constexpr std::size_t kOutputKept = 4096;

// A handle closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() {
    if (h_) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_;
};

std::string EnvironmentValue(const wchar_t* name) {
  DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  n = ::GetEnvironmentVariableW(name, value.data(), n);
  value.resize(n);
  return Utf8FromWide(value);
}

bool IsFile(const std::string& os_path) {
  DWORD attributes = ::GetFileAttributesW(WideFromUtf8(os_path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HANDLE InheritableFile(const wchar_t* name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A job whose processes die when its last handle is closed.
HANDLE KillOnCloseJob() {
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    ::CloseHandle(job);
    return nullptr;
  }
  return job;
}

// The process's environment with TEMP and TMP naming `temp`, as CreateProcessW takes it
// (sorted by name ignoring case, each entry ended by a zero, one more zero at the end).
std::wstring EnvironmentWithTemp(const std::wstring& temp) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
      std::wstring_view text(entry);
      const auto is = [&](std::wstring_view name) {
        return text.size() > name.size() && text[name.size()] == L'=' &&
               ::CompareStringOrdinal(text.data(), static_cast<int>(name.size()), name.data(),
                                      static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
      };
      if (!is(L"TEMP") && !is(L"TMP")) entries.emplace_back(text);
    }
    ::FreeEnvironmentStringsW(block);
  }
  entries.push_back(L"TEMP=" + temp);
  entries.push_back(L"TMP=" + temp);
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace

std::optional<std::string> FindSoffice(std::string_view configured) {
  if (!configured.empty()) {
    std::string path = OsPath(configured);
    if (IsFile(path)) return path;
  }
  for (const wchar_t* folder : {L"ProgramFiles", L"ProgramW6432", L"ProgramFiles(x86)"}) {
    std::string base = EnvironmentValue(folder);
    if (base.empty()) continue;
    std::string candidate = base + "\\LibreOffice\\program\\soffice.exe";
    if (IsFile(candidate)) return candidate;
  }
  return FindProgram("soffice");
}

std::optional<std::string> FindProgram(std::string_view name) {
  std::string_view dirs;
  std::string path_value = EnvironmentValue(L"PATH");
  dirs = path_value;
  while (!dirs.empty()) {
    std::size_t semicolon = dirs.find(';');
    std::string_view dir = dirs.substr(0, semicolon);
    dirs = semicolon == std::string_view::npos ? std::string_view{} : dirs.substr(semicolon + 1);
    if (dir.empty()) continue;
    std::string candidate = std::string(dir) + "\\" + std::string(name) + ".exe";
    if (IsFile(candidate)) return candidate;
  }
  return std::nullopt;
}

namespace {

// The user's temporary folder without a trailing "\\"; empty when there is none.
std::string TempBase() {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return {};
  std::string base = Utf8FromWide(std::wstring_view(temp, n));
  if (!base.empty() && base.back() == '\\') base.pop_back();
  return base;
}

// Whether process `pid` still runs. A process that cannot be asked (another user's) counts
// as running, so its folder stays.
bool ProcessRuns(DWORD pid) {
  Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  return !::GetExitCodeProcess(process.get(), &code) || code == STILL_ACTIVE;
}

}  // namespace

void RemoveLeftoverTempFolders() {
  const std::string base = TempBase();
  if (base.empty()) return;
  std::vector<std::string> leftovers;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(WideFromUtf8(base + "\\obz-office-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    const std::uint64_t owner = TempFolderOwner(name);
    if (owner == 0 || owner > 0xffffffffUL || owner == ::GetCurrentProcessId()) continue;
    // A folder only, never a link to one.
    const DWORD attributes = found.dwFileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (!ProcessRuns(static_cast<DWORD>(owner))) leftovers.push_back(base + "\\" + name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const std::string& path : leftovers) {
    std::error_code ignored;
    std::filesystem::remove_all(FsPath(path), ignored);
  }
}

TempFolder::TempFolder() {
  const std::string base = TempBase();
  if (base.empty()) throw std::runtime_error("cannot find the temporary folder");
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = base + "\\obz-office-" + std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(::GetTickCount64() % 1000000) + "-" +
                            std::to_string(counter++);
    if (::CreateDirectoryW(WideFromUtf8(candidate).c_str(), nullptr)) {
      path_ = candidate;
      on_interrupt_ = std::make_unique<RemoveOnInterrupt>(path_);
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FsPath(path_), ignored);
}

ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& work_dir,
                         std::chrono::milliseconds limit, const WaitPump& pump) {
  ProcessResult result;
  if (argv.empty()) return result;
  std::string log_path = work_dir + "\\.run-output.log";
  {
    Handle log(InheritableFile(WideFromUtf8(log_path).c_str(), GENERIC_WRITE, CREATE_ALWAYS));
    Handle null_input(InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING));
    Handle job(KillOnCloseJob());
    if (!log || !null_input || !job) return result;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input.get();
    startup.hStdOutput = log.get();
    startup.hStdError = log.get();
    std::wstring application = WideFromUtf8(argv[0]);
    std::wstring command_line = WideFromUtf8(CommandLine(argv));
    std::wstring directory = WideFromUtf8(work_dir);
    // The program's own temporary files (LibreOffice leaves some when it is ended) go into
    // the work folder, which its caller removes.
    std::wstring environment = EnvironmentWithTemp(directory);
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job, so nothing it starts escapes the job.
    if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                          environment.data(), directory.c_str(), &startup, &process))
      return result;
    Handle process_handle(process.hProcess);
    Handle thread_handle(process.hThread);
    if (!::AssignProcessToJobObject(job.get(), process.hProcess)) {
      ::TerminateProcess(process.hProcess, 1);
      return result;
    }
    // Ctrl-C ends the job before the work folder is removed.
    EndJobOnInterrupt on_interrupt(reinterpret_cast<std::intptr_t>(job.get()),
                                   reinterpret_cast<std::intptr_t>(process.hProcess));
    ::ResumeThread(process.hThread);
    result.started = true;

    // The job's handle closes on every way out of this block, a throwing pump included.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    constexpr auto kPumpEvery = std::chrono::milliseconds(50);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds::zero()) {
        ::TerminateJobObject(job.get(), 1);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        result.timed_out = true;
        break;
      }
      auto wait = std::min(left, std::chrono::milliseconds(kPumpEvery));
      if (::WaitForSingleObject(process.hProcess, static_cast<DWORD>(wait.count())) !=
          WAIT_TIMEOUT) {
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code))
          result.exit_code = static_cast<int>(code);
        break;
      }
      if (pump) pump();
    }
  }  // the job closes here: whatever the converter left running dies with it
  result.output = ReadOsFile(log_path).value_or(std::string{});
  if (result.output.size() > kOutputKept)
    result.output.erase(0, result.output.size() - kOutputKept);
  return result;
}

}  // namespace platform
