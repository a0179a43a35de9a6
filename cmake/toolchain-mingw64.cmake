# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# variant, which std::thread needs). The executables link statically, so no
# DLL has to travel with obzornik.exe; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OBZ_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OBZ_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OBZ_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OBZ_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OBZ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# GCC 12 reports std::string concatenations at -O3 as overlapping copies (a
# false positive of its own headers, GCC bug 105651).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Windows executables run under Wine: ctest, test discovery and custom commands
# go through this launcher (a private prefix under the build folder, no debug chatter).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
