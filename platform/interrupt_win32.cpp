// The Windows side of the interrupt clean-up: a console control handler (Ctrl-C,
// Ctrl-Break, the console closing) removes the registered paths. Converters need no
// registration here: each runs in a job object that dies with the program.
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

std::mutex g_mutex;
std::array<std::string, kSlots> g_paths;

BOOL WINAPI OnConsoleControl(DWORD) {
  std::lock_guard<std::mutex> lock(g_mutex);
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

EndOnInterrupt::EndOnInterrupt(int, int) {}

EndOnInterrupt::~EndOnInterrupt() = default;

bool RemoveTreeNow(const char* os_path) {
  std::error_code ec;
  std::filesystem::remove_all(FsPath(os_path), ec);
  return !std::filesystem::exists(FsPath(os_path), ec);
}

}  // namespace platform
