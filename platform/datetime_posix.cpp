// The POSIX side of the clock; datetime_win32.cpp is its Windows twin.
#include <time.h>

#include "platform/datetime.h"

namespace platform {

std::tm LocalTime(std::time_t seconds) {
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

}  // namespace platform
