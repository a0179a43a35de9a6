// Folders of a test under the system's temporary folder, and a current folder that is
// given back at the end.
#pragma once

#include <filesystem>
#include <string_view>

namespace testsupport {

/// A fresh empty folder "obz_<name>_<pid>_<n>" under the system's temporary folder,
/// removed with everything in it when destroyed, also after a failed assertion. It is not
/// registered for removal on an interrupt: a forked copy of the test that is interrupted
/// leaves it alone.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Makes a folder the current one while it lives, then returns to the folder before
/// (Windows removes no folder that is the current one).
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace testsupport
