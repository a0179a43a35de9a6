// obzornik demo DIR [--enterprises N] [--seed S] [--year YYYY] [--last-month M]
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "shell/command_registry.h"
#include "shell/core/demo.h"

namespace {

// Accepts a whole decimal number within [min, max] and leaves *out untouched on failure.
// std::stoll throws when there are no digits or the value overflows, and the catch turns both into
// false.
bool ParseInt(const std::string& text, long long min, long long max, long long* out) {
  try {
    std::size_t used = 0;
    long long v = std::stoll(text, &used);
    // `used` is the count of characters read: for "12x" it is 2 against a size of 3, so trailing
    // text is refused.
    if (used != text.size() || v < min || v > max) return false;
    *out = v;
    return true;
  } catch (...) {
    return false;
  }
}

int RunDemo(const shell::CommandArgs& args) {
  shell::DemoOptions options;
  std::string dir;
  // An option whose value is absent or out of range matches no branch and ends as a bad argument:
  // "--year 2006" is reported as "--year". A name starting with "-" is not taken as the directory,
  // and a second directory is refused too. When an option is repeated, the last value wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    long long v = 0;
    bool has_value = i + 1 < args.size();
    if (a == "--enterprises" && has_value && ParseInt(args[i + 1], 1, 1000000, &v)) {
      options.enterprises = static_cast<int>(v);
      ++i;
    } else if (a == "--seed" && has_value && ParseInt(args[i + 1], 0, 1LL << 62, &v)) {
      // The range starts at 0, so the cast to unsigned keeps the value.
      options.seed = static_cast<std::uint64_t>(v);
      ++i;
    } else if (a == "--year" && has_value && ParseInt(args[i + 1], 2007, 9999, &v)) {
      options.year = static_cast<int>(v);
      ++i;
    } else if (a == "--last-month" && has_value && ParseInt(args[i + 1], 1, 12, &v)) {
      options.last_month = static_cast<int>(v);
      ++i;
    } else if (dir.empty() && !a.empty() && a[0] != '-') {
      dir = a;
    } else {
      platform::Print(stderr, "obzornik demo: bad argument %s\n", a.c_str());
      return 2;
    }
  }
  if (dir.empty()) {
    platform::WriteUtf8(stderr,
                        "usage: obzornik demo DIR [--enterprises N] [--seed S] [--year YYYY] "
                        "[--last-month M]\n");
    return 2;
  }
  shell::DemoLayout layout;
  std::string error;
  if (!shell::WriteDemoInstallation(platform::FsPath(dir), options, &layout, &error)) {
    platform::Print(stderr, "obzornik demo: %s\n", error.c_str());
    return 2;
  }
  // The figures come from the layout that the writer was given to fill, not from the options asked
  // for.
  platform::Print(stdout, "%s: %d enterprises, report year %d with data up to month %d\n",
                  dir.c_str(), layout.enterprises, layout.report_year, layout.last_month);
  return 0;
}

const shell::CommandRegistrar kDemo{"demo", RunDemo,
                                    "demo DIR [--enterprises N] [--seed S] [--year YYYY] "
                                    "[--last-month M]  write a demo installation"};

}  // namespace
