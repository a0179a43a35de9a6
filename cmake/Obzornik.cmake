# obz_library(NAME SOURCES... [HEADERS_FROM folders...] DEPS libs...): one library per role.
# Headers are included by their path from the repository root ("util/variant.h"), but each
# library's include root holds only the headers of its own folders (links in the build tree),
# so an include of a library it does not link, such as one running up the layers, does not
# compile. HEADERS_FROM names the folders (from the repository root) whose headers it exposes;
# by default the folders of its sources; given with no folder, it exposes none of its own.
function(obz_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;HEADERS_FROM" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(NOT DEFINED ARG_HEADERS_FROM AND NOT "HEADERS_FROM" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
    set(ARG_HEADERS_FROM)
    foreach(source ${ARG_SOURCES})
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      get_filename_component(dir "${source}" DIRECTORY)
      file(RELATIVE_PATH dir "${PROJECT_SOURCE_DIR}" "${dir}")
      list(APPEND ARG_HEADERS_FROM "${dir}")
    endforeach()
    list(REMOVE_DUPLICATES ARG_HEADERS_FROM)
  endif()
  set(root "${PROJECT_BINARY_DIR}/include/${name}")
  foreach(dir ${ARG_HEADERS_FROM})
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    file(MAKE_DIRECTORY "${root}/${dir}")
    foreach(header ${headers})
      get_filename_component(file_name "${header}" NAME)
      file(CREATE_LINK "${header}" "${root}/${dir}/${file_name}" SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${name} PUBLIC "${root}")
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
