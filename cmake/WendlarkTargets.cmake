# Helpers that keep every area's CMakeLists short and alike.

# wl_add_area(<name> SOURCES ... [LIBS ...])
# One object library per engine area; engine/CMakeLists.txt gathers them into the one engine
# library, wl_engine. LIBS are outside libraries the area's code calls. The repository root is
# the include root, so headers are included by their path ("engine/Platform/MemoryManager.h").
function(wl_add_area name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY WL_ENGINE_AREAS ${name})
endfunction()

# One precompiled header for every test: GoogleTest, the data-file writer and the standard
# headers tests use most. Built once and reused, so each test file compiles only itself.
function(wl_add_test_pch)
  add_library(wl_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/TestPch.cpp)
  wl_test_settings(wl_test_pch)
  target_link_libraries(wl_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(wl_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <set>
    <string> <vector>
    "${PROJECT_SOURCE_DIR}/tools/datafile/DataFileWriter.h" "${PROJECT_SOURCE_DIR}/tools/datafile/HeaderWriter.h"
    "${PROJECT_SOURCE_DIR}/tools/datafile/ObjectsWriter.h" "${PROJECT_SOURCE_DIR}/tools/datafile/RoomsWriter.h"
    "${PROJECT_SOURCE_DIR}/tools/datafile/SpritesWriter.h" "${PROJECT_SOURCE_DIR}/tools/datafile/CodeWriter.h")
endfunction()

# What every test target shares; the precompiled header needs them alike.
function(wl_test_settings name)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE WL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Test code runs briefly and the engine code it calls keeps its own optimisation, so test
  # files compile for build time: -O1 in optimised builds, -O0 in sanitizer builds, where the
  # instrumentation makes optimising them several times dearer.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    target_compile_options(${name} PRIVATE -O1)
  elseif(WL_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
endfunction()

# wl_add_test(<name> SOURCES ... [DEPS ...] [PROPERTIES ...])
# A GoogleTest executable over the engine (and DEPS), registered with CTest, one test per case.
function(wl_add_test name)
  if(NOT WL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  wl_test_settings(${name})
  target_precompile_headers(${name} REUSE_FROM wl_test_pch)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} wl_engine GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

# wl_add_bench(<name> SOURCES ... [DEPS ...])
function(wl_add_bench name)
  if(NOT WL_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} wl_engine benchmark::benchmark benchmark::benchmark_main)
endfunction()
