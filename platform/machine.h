// What a run of the program takes from the machine it runs on: the clock, the processor
// cores and the tuning the environment asks for. The program's start reads them once
// (SystemMachine) and hands them to what needs them; a test fills one with what it needs,
// so the same paths run on every machine and every day.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform {

struct Machine {
  explicit Machine(const Clock& clock_, unsigned cores_ = 1,
                   std::optional<unsigned> profile_threads_ = std::nullopt)
      : clock(clock_), cores(cores_), profile_threads(profile_threads_) {}

  const Clock& clock;
  /// Processor cores, at least 1.
  unsigned cores = 1;
  /// Threads asked for making the profiles of a Word batch ahead (OBZ_PROFILE_THREADS);
  /// none: as many as the cores allow.
  std::optional<unsigned> profile_threads;
};

/// The system's clock, its core count and the environment's OBZ_PROFILE_THREADS.
Machine SystemMachine();

/// The value of an environment variable as the process got it (DISPLAY, for a front end
/// that says which display it could not open); empty when it is not set.
std::string EnvironmentValue(std::string_view name);

}  // namespace platform
