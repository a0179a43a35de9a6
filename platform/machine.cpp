/*
 * Gathers the clock, the core count and the requested thread count into one value, and looks up
 * environment variables.
 */
#include "platform/machine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace platform {

Machine SystemMachine() {
  Machine machine(SystemClock());
  // hardware_concurrency gives 0 when the count is unknown.
  machine.cores = std::max(std::thread::hardware_concurrency(), 1u);
  // OBZ_PROFILE_THREADS counts when it holds a whole number.
  if (const char* asked = std::getenv("OBZ_PROFILE_THREADS")) {
    unsigned threads = 0;
    const char* end = asked + std::strlen(asked);
    // "8" is taken; "8x", "-1" and an empty value leave the field unset.
    if (auto [at, error] = std::from_chars(asked, end, threads); error == std::errc() && at == end)
      machine.profile_threads = threads;
  }
  return machine;
}

std::string EnvironmentValue(std::string_view name) {
  // The copy supplies the terminating zero that a string_view may lack.
  const char* value = std::getenv(std::string(name).c_str());
  return value != nullptr ? value : "";
}

}  // namespace platform
