/*
 * Has the Windows shell open a folder, after making its path absolute and wide.
 */
#include "platform/open_folder.h"

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <string>

#include "platform/files.h"
#include "platform/wide_text.h"

namespace platform {

bool OpenFolder(std::string_view folder1251) {
  if (folder1251.empty()) return false;
  const std::wstring folder = WideFromUtf8(AbsoluteOsPath(folder1251));
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a value above 32 on success and an error code otherwise.
  return result > 32;
}

}  // namespace platform
