// The Windows side of the clock.
#include <time.h>

#include "platform/datetime.h"

namespace platform {

std::tm LocalTime(std::time_t seconds) {
  std::tm local{};
  ::localtime_s(&local, &seconds);
  return local;
}

}  // namespace platform
