// The machine the tests run on: a clock standing at a set day and a set number of cores,
// so that a test runs the same paths whatever the day and whatever the machine.
#pragma once

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/machine.h"

namespace testsupport {

/// The tests' "now": 16 March 2026, 9:05:07.
inline double TestNow() {
  return *platform::EncodeDate(2026, 3, 16) + *platform::EncodeTime(9, 5, 7);
}

/// A clock standing at TestNow; its pauses return at once.
inline const platform::FixedClock& TestClock() {
  static const platform::FixedClock clock(TestNow());
  return clock;
}

/// A machine of `cores` cores on TestClock, with no profile threads asked for.
inline platform::Machine TestMachine(unsigned cores = 4) {
  return platform::Machine(TestClock(), cores);
}

}  // namespace testsupport
