// The Windows side of the interrupt clean-up: a console control handler (Ctrl-C,
// Ctrl-Break, the console closing) first ends the registered converters' jobs and waits
// for them (a converter still running holds its files open, and they could not be
// removed), then removes the registered paths.
#include <windows.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/interrupt.h"

namespace platform {

namespace {

constexpr int kSlots = 64;

constexpr DWORD kJobEndMs = 5000;

struct Job {
  HANDLE job = nullptr;
  HANDLE process = nullptr;
};

std::mutex g_mutex;
std::array<std::string, kSlots> g_paths;
std::array<Job, kSlots> g_jobs;

BOOL WINAPI OnConsoleControl(DWORD) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Job& job : g_jobs)
    if (job.job) ::TerminateJobObject(job.job, 1);
  for (const Job& job : g_jobs)
    if (job.process) ::WaitForSingleObject(job.process, kJobEndMs);
  for (std::string& path : g_paths)
    if (!path.empty()) RemoveTreeNow(path.c_str());
  return FALSE;  // and the default handling ends the program
}

}  // namespace

void InstallInterruptCleanup() { ::SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& os_path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int i = 0; i < kSlots; ++i)
    if (g_paths[i].empty()) {
      g_paths[i] = os_path;
      slot_ = i;
      return;
    }
}

RemoveOnInterrupt::~RemoveOnInterrupt() {
  if (slot_ < 0) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_paths[slot_].clear();
}

EndJobOnInterrupt::EndJobOnInterrupt(std::intptr_t job, std::intptr_t process) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int i = 0; i < kSlots; ++i)
    if (!g_jobs[i].job) {
      g_jobs[i] = {reinterpret_cast<HANDLE>(job), reinterpret_cast<HANDLE>(process)};
      slot_ = i;
      return;
    }
}

EndJobOnInterrupt::~EndJobOnInterrupt() {
  if (slot_ < 0) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_jobs[slot_] = {};
}

EndOnInterrupt::EndOnInterrupt(int, int) {}

EndOnInterrupt::~EndOnInterrupt() = default;

bool RemoveTreeNow(const char* os_path) {
  std::error_code ec;
  std::filesystem::remove_all(FsPath(os_path), ec);
  return !std::filesystem::exists(FsPath(os_path), ec);
}

}  // namespace platform
