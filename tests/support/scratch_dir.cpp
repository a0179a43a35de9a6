/*
 * Gives a test its own folder, or another current folder, for the life of an object. Both
 * destructors use the error-code overloads, so a failed cleanup is ignored instead of throwing.
 */
#include "support/scratch_dir.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/file_bytes.h"

namespace testsupport {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(std::string_view name) {
  // Shared by all instances, so two folders of one process get different numbers even with the
  // same name.
  static std::atomic<int> counter{0};
  const fs::path base = fs::temp_directory_path();
  const std::string stem = "obz_" + std::string(name) + "_" + std::to_string(ProcessId()) + "_";
  // A folder left by an earlier process of the same id is passed over, never reused.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = base / (stem + std::to_string(counter++));
    // Returns false if the folder already exists, which moves on to the next number; other errors
    // throw.
    if (fs::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("no fresh folder " + stem + "* under " + base.string());
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

CurrentDir::CurrentDir(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}

CurrentDir::~CurrentDir() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

}  // namespace testsupport
