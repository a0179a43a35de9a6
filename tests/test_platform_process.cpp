// The names of the private temporary folders and, on Windows, the removal of the folders
// that processes which no longer run left behind (the POSIX case is tested beside the office
// conversions).
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "platform/process.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_dir.h"
#endif

namespace {

struct OwnerCase {
  std::string_view name;
  std::uint64_t owner;
};

class TempFolderOwnerTest : public testing::TestWithParam<OwnerCase> {};

TEST_P(TempFolderOwnerTest, NamesTheProcessOnlyInTheFolderPattern) {
  EXPECT_EQ(platform::TempFolderOwner(GetParam().name), GetParam().owner) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, TempFolderOwnerTest,
    testing::Values(OwnerCase{"obz-office-1234-aB3xYz", 1234},
                    OwnerCase{"obz-office-77-123456-0", 77},
                    OwnerCase{"obz-office-4294967295-x", 4294967295u},
                    OwnerCase{"obz-office-12345678901-x", 0}, OwnerCase{"obz-office-1234", 0},
                    OwnerCase{"obz-office--1-x", 0}, OwnerCase{"obz-office-x1-y", 0},
                    OwnerCase{"obz-office-", 0}, OwnerCase{"other-1234-x", 0}));

#ifdef _WIN32
namespace fs = std::filesystem;

// A cmd.exe that ends at once (`suspended` false) or waits suspended until terminated.
PROCESS_INFORMATION StartCmd(bool suspended) {
  wchar_t system[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
  std::wstring application = std::wstring(system, n) + L"\\cmd.exe";
  std::wstring command_line = L"cmd.exe /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | (suspended ? CREATE_SUSPENDED : 0), nullptr, nullptr,
                        &startup, &process))
    return {};
  return process;
}

// The folders of processes that ended go; those of running processes (this one and another),
// folders of other names and files stay.
TEST(TempFolder, LeftoversOfProcessesThatNoLongerRunAreRemoved) {
  const testsupport::ScratchDir scratch("leftovers");
  const fs::path& dir = scratch.Path();
  // The ended process's handle stays open, so its number is not given to another process.
  PROCESS_INFORMATION ended = StartCmd(false);
  ASSERT_NE(ended.hProcess, nullptr);
  ASSERT_EQ(::WaitForSingleObject(ended.hProcess, 30000), WAIT_OBJECT_0);
  PROCESS_INFORMATION running = StartCmd(true);
  ASSERT_NE(running.hProcess, nullptr);
  const std::string gone = "obz-office-" + std::to_string(ended.dwProcessId) + "-a";
  const std::string alive = "obz-office-" + std::to_string(running.dwProcessId) + "-b";
  const std::string mine = "obz-office-" + std::to_string(::GetCurrentProcessId()) + "-c";
  const std::string file = "obz-office-" + std::to_string(ended.dwProcessId) + "-file";
  fs::create_directories(dir / gone / "profile");
  std::ofstream(dir / gone / "profile" / "x") << "x";
  fs::create_directories(dir / alive);
  fs::create_directories(dir / mine);
  fs::create_directories(dir / "obz-office-d");
  std::ofstream(dir / file) << "x";

  wchar_t saved[MAX_PATH + 1] = {};
  const DWORD saved_size = ::GetEnvironmentVariableW(L"TMP", saved, MAX_PATH + 1);
  ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", dir.wstring().c_str()));
  {
    platform::TempFolder own;  // named after this process
    EXPECT_EQ(fs::path(own.Path())
                  .filename()
                  .string()
                  .rfind("obz-office-" + std::to_string(::GetCurrentProcessId()) + "-", 0),
              0u);
    platform::RemoveLeftoverTempFolders();
    EXPECT_TRUE(fs::exists(own.Path()));
  }
  ::SetEnvironmentVariableW(L"TMP", saved_size ? saved : nullptr);
  ::TerminateProcess(running.hProcess, 0);
  for (HANDLE h : {ended.hProcess, ended.hThread, running.hProcess, running.hThread})
    ::CloseHandle(h);

  EXPECT_FALSE(fs::exists(dir / gone));
  EXPECT_TRUE(fs::exists(dir / alive));
  EXPECT_TRUE(fs::exists(dir / mine));
  EXPECT_TRUE(fs::exists(dir / "obz-office-d"));
  EXPECT_TRUE(fs::exists(dir / file));
}
#endif

}  // namespace
