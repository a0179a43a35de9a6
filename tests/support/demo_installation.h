// Demo installations for the tests that run the commands or the window on one (the
// tests link the commands library).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/demo.h"
#include "support/test_machine.h"

namespace testsupport {

/// Writes the demo installation of `demo` into `dir`, as `obzornik demo` does, made on the
/// tests' day (TestNow) unless `demo` names one; the failure names the folder and the reason.
inline ::testing::AssertionResult WriteDemo(const std::filesystem::path& dir,
                                            commands::DemoOptions demo) {
  if (demo.today == 0) demo.today = TestNow();
  std::string error;
  if (commands::WriteDemoInstallation(dir, demo, nullptr, &error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no demo installation in " << dir << ": " << error;
}

}  // namespace testsupport
