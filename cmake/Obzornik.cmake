# obz_library(NAME SOURCES... DEPS libs...): one library per subsystem folder.
# Headers are included from the repository root ("util/variant.h").
function(obz_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# GCC 12 at -O3 takes `"text" + std::string&&` for overlapping copies (a known false
# -Wrestrict); test and benchmark code is full of that idiom, so their Release builds do
# without the warning. The program's own code keeps it.
function(obz_quiet_gcc12_restrict)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
  endif()
endfunction()

# obz_os_sources(LIST_VAR): keeps the files of the system being built for:
# name_posix.cpp on POSIX, name_win32.cpp on Windows (each has the other as its twin).
function(obz_os_sources list_var)
  if(WIN32)
    list(FILTER ${list_var} EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER ${list_var} EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${list_var} ${${list_var}} PARENT_SCOPE)
endfunction()

# obz_test(NAME LIBS libs... [PROPERTIES name value...]): tests/NAME.cpp linked with the
# libraries and GoogleTest; the properties go to each of its tests.
function(obz_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} obz_testsupport GTest::gtest GTest::gtest_main)
  set(properties)
  if(ARG_PROPERTIES)
    set(properties PROPERTIES ${ARG_PROPERTIES})
  endif()
  # Found when ctest runs, so the build never runs a test program.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST ${properties})
endfunction()
