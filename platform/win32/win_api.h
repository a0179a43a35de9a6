// The Windows API for the window's platform layer. windows.h maps TextOut to TextOutW,
// which would rename the canvas's TextOut; the macro is dropped here (call ::TextOutW).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#ifdef TextOut
#undef TextOut
#endif
