#include <cstdio>

// Built when the Qt windows are not: the program runs its commands only.
int RunMainWindow(int, char**) {
  std::fputs("obzornik: this build has no window; run a command (obzornik --help)\n", stderr);
  return 2;
}
