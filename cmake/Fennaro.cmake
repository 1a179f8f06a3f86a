# Shared build helpers. Every module folder uses these so that warnings, test
# labels and the test environment are set in one place.

set(FENNARO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(FENNARO_WARNINGS -Wall -Wextra -Werror)
# GCC 12 reports std::string copies as overlapping at -O3 (a known false
# -Wrestrict); keep it a warning so Release builds are not stopped by it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND FENNARO_WARNINGS -Wno-error=restrict)
endif()
# The sanitizers' instrumentation makes GCC report values as maybe used
# uninitialized where they are not (std::regex internals among them); under
# FENNARO_SANITIZE that stays a warning, the sanitizers check the real thing.
if(FENNARO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND FENNARO_WARNINGS -Wno-error=maybe-uninitialized)
endif()
# In a unity build every source is an included file, where GCC takes a test
# fixture in an anonymous namespace for one declared in a header.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND FENNARO_WARNINGS $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Tests carry line tables and function names only (-g1): a backtrace, a failed
# assertion and a sanitizer report still name file, line and function, and the
# tests compile and link in about two thirds of the time; in Debug builds too.
# (RelWithDebInfo gives the libraries the same, unless FENNARO_FULL_DEBUG_INFO.)
set(FENNARO_TEST_DEBUG $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
# The test programs' own files (fixtures, steps, assertions) are optimised for
# debugging (-Og): at -O2 a test unit spends more time optimising the test
# code, which runs once, than reading it, and at -O1 still a third more than at
# -Og. The libraries and programs under test keep their own level (below); -Og
# keeps most of the flow analysis GCC's warnings need (not -Warray-bounds), and
# the sanitizers check as much as before.
set(FENNARO_TEST_OPT $<$<CONFIG:RelWithDebInfo>:-Og>)

# Our libraries and programs are optimised lightly (-O1): the windows wait on a
# person and on the server, the stand-in servers' work is mostly SQLite's, and a
# unit compiles in two thirds to four fifths of its -O2 time. What a person
# waits on in bulk keeps the build type's -O2 (FAST below): the datasets and
# the remote protocol, which carry every row a grid opens, and the design
# library (lattix_core, compiled on its own).
# -ftree-vrp, which -O2 turns on and -O1 does not, keeps GCC's -Warray-bounds
# checking them; it costs no measurable compile time.
set(FENNARO_LIGHT_OPT $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-ftree-vrp>)

# fennaro_library(<name> [FAST] [LIBS <libs...>] [SOURCES <files...>])
# A static library of one folder. Without SOURCES, every .cpp/.h directly in
# the calling folder is taken (tests/ and sub-folders are not). Compiled with
# FENNARO_LIGHT_OPT unless FAST.
function(fennaro_library name)
  cmake_parse_arguments(ARG "FAST" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${FENNARO_WARNINGS})
  if(NOT ARG_FAST)
    target_compile_options(${name} PRIVATE ${FENNARO_LIGHT_OPT})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# fennaro_executable(<name> SOURCES <files...> LIBS <libs...>)
function(fennaro_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${FENNARO_WARNINGS} ${FENNARO_LIGHT_OPT})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# fennaro_add_test(<name> LABELS <labels...> [SOURCES <files...>] [LIBS <libs...>]
#                  [DATA <folder>] [TIMEOUT <s>] [SHARDS <n>] [COST <s>] [NOQT])
# One GoogleTest binary registered with ctest: module label, offscreen Qt,
# a fixed C locale, the build's bin folder (for server processes) and the
# test's data folder in the environment. SHARDS splits a long binary into n
# ctest entries (<name>_1 ... <name>_n) that run its tests in parallel, each
# a share of them (GoogleTest's own sharding). COST is an entry's usual time in
# seconds: ctest starts the costly entries first, so that on a fresh build
# (no timings of an earlier run yet) a long entry does not start last.
function(fennaro_add_test name)
  cmake_parse_arguments(ARG "NOQT" "DATA;TIMEOUT;SHARDS;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Sanitized code runs several times slower.
  if(FENNARO_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 6")
  endif()
  if(NOT ARG_DATA)
    set(ARG_DATA ${CMAKE_CURRENT_SOURCE_DIR}/data)
  endif()
  # The same environment for a run of the binary on its own.
  set(TEST_NAME ${name})
  set(TEST_DATA ${ARG_DATA})
  configure_file(${FENNARO_CMAKE_DIR}/TestEnvironment.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp @ONLY)
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  target_compile_options(${name} PRIVATE ${FENNARO_WARNINGS} ${FENNARO_TEST_DEBUG} ${FENNARO_TEST_OPT})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_NOQT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  else()
    # Test main with one QApplication; the whole-archive keeps its main().
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,fennaro_testing>")
  endif()
  set_property(GLOBAL APPEND PROPERTY FENNARO_TEST_TARGETS ${name})
  set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=Europe/Copenhagen;FENNARO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;FENNARO_LIB_DIR=${CMAKE_BINARY_DIR}/lib;FENNARO_TEST_DATA=${ARG_DATA};QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;QTWEBENGINE_DISABLE_SANDBOX=1")
  if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      add_test(NAME ${name}_${n} COMMAND ${name})
      set_tests_properties(${name}_${n} PROPERTIES
        LABELS "${ARG_LABELS}"
        TIMEOUT ${ARG_TIMEOUT}
        COST ${ARG_COST}
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      LABELS "${ARG_LABELS}"
      TIMEOUT ${ARG_TIMEOUT}
      COST ${ARG_COST}
      ENVIRONMENT "${environment}")
  endif()
endfunction()

# Whether a target links the browser engine, directly or through our libraries.
function(fennaro_links_browser_engine target out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "WebEngine")
      set(found TRUE)
      break()
    endif()
    if(TARGET ${t})
      get_target_property(libs ${t} LINK_LIBRARIES)
      if(libs)
        list(APPEND queue ${libs})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Under the sanitizers, the tests and the program that carry the browser engine
# get the one ASan option its own code needs (see AsanBrowserEngine.cpp).
function(fennaro_sanitize_browser_engine_binaries)
  if(NOT FENNARO_SANITIZE)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY FENNARO_TEST_TARGETS)
  foreach(t ${targets} fennaro)
    if(TARGET ${t})
      fennaro_links_browser_engine(${t} engine)
      if(engine)
        target_sources(${t} PRIVATE ${FENNARO_CMAKE_DIR}/AsanBrowserEngine.cpp)
      endif()
    endif()
  endforeach()
endfunction()
