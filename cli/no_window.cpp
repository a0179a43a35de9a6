#include <cstdio>

#include "platform/console.h"
#include "platform/machine.h"

// Built when the Qt windows are not: the program runs its commands only.
int RunMainWindow(int, char**, const platform::Machine&) {
  platform::WriteUtf8(stderr,
                      "obzornik: this build has no window; run a command (obzornik --help)\n");
  return 2;
}
