// The Windows API for the window's platform layer. windows.h maps TextOut to TextOutW and
// RegisterClipboardFormat to RegisterClipboardFormatW, which would rename the canvas's TextOut
// and the in-process clipboard's function; the macros are dropped here (call ::TextOutW).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#ifdef TextOut
#undef TextOut
#endif
#ifdef RegisterClipboardFormat
#undef RegisterClipboardFormat
#endif
