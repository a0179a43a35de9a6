// Lays out a complete, realistic demo installation: settings.ini, the enterprise
// directory with its memo file (code page 866), the six statistical-form tables for
// the report year and the year before, the result folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace commands {

/// The largest demo directory: EKOD has five digits, and the codes start at 10001.
inline constexpr int kDemoMaxEnterprises = 99999 - 10001 + 1;

/// The EKOD of the enterprise at `index` (from 0) of a demo directory of `count`
/// enterprises: distinct five-digit codes for any count up to kDemoMaxEnterprises.
std::string DemoEnterpriseCode(int index, int count);

struct DemoOptions {
  int enterprises = 150;
  std::uint64_t seed = 1;
  int year = 0;        // report year; 0: the current year
  int last_month = 0;  // last month with data in the report year; 0: the month before today's
  /// The date-time the installation is made at: the update date of its tables, and
  /// "today" for the defaults above. The caller reads it from its clock.
  double today = 0;
};

/// What was laid out, for messages and tests.
struct DemoLayout {
  int report_year = 0;
  int last_month = 0;
  int enterprises = 0;
};

/// The files the installation consists of, relative to its folder: settings.ini, the
/// directory table, the templates and the form tables of the years `options` gives.
std::vector<std::filesystem::path> DemoFiles(const DemoOptions& options);

/// Those of DemoFiles that already exist in `dir`, found ignoring case as the program
/// finds its tables; the demo refuses to lay itself over them.
std::vector<std::filesystem::path> ExistingDemoFiles(const std::filesystem::path& dir,
                                                     const DemoOptions& options);

/// Writes the installation into `dir` (created when missing). False with `error` set
/// when a file cannot be written.
bool WriteDemoInstallation(const std::filesystem::path& dir, const DemoOptions& options,
                           DemoLayout* layout, std::string* error);

}  // namespace commands
