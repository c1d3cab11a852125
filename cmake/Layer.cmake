# Build-time helpers shared by the layers, the tests and the fuzz targets.
#
# Compile time is a budget: each layer and each test target compiles as a unity build (a few large
# translation units instead of one per file) over a precompiled header of the standard library and the
# runtime's headers, to which the test targets add GoogleTest and GoogleMock. The header is compiled twice
# for the five layers and once for all the test targets: it takes about as long as a unity file, and every
# target would make the same one. KITE_UNITY=OFF builds file by
# file, which rebuilds less after a one-file edit; KITE_TEST_UNITY=OFF does so for the test targets alone.
option(KITE_UNITY "Unity build of each layer" ON)
option(KITE_TEST_UNITY "Unity build of each test target" ON)
set(KITE_UNITY_BATCH 16 CACHE STRING "Source files per unity translation unit")

# The standard headers most files include, compiled once per target.
set(KITE_PCH_STD <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory>
    <optional> <span> <string> <string_view> <tuple> <type_traits> <unordered_map> <utility> <vector>)
# The runtime's headers that nearly every file above the runtime includes; ClassBuilder.h alone costs more
# than a second in each file that includes it.
set(KITE_PCH_RUNTIME <runtime/Object.h> <runtime/String.h> <runtime/Dynamic.h> <runtime/Array.h> <runtime/Anon.h>
    <runtime/Thrown.h> <runtime/Registry.h> <runtime/Reflect.h> <runtime/ClassBuilder.h>)

# Every target here compiles C++ only, so the headers need no language condition.
function(kite_precompile target)
  target_precompile_headers(${target} PRIVATE ${KITE_PCH_STD} ${ARGN})
endfunction()
# The layers' header: made by the runtime for the platform, by the display framework for the layers above
# it (GCC takes a header only where the same macros are defined: simdjson's flags define one in the runtime
# and the platform); the test targets', made by the runtime's tests.
function(kite_layer_header target)
  if(target STREQUAL "runtime" OR target STREQUAL "kite")
    kite_precompile(${target} ${KITE_PCH_RUNTIME})
  elseif(target STREQUAL "plat")
    target_precompile_headers(plat REUSE_FROM runtime)
  else()
    target_precompile_headers(${target} REUSE_FROM kite)
  endif()
endfunction()
function(kite_test_header target)
  if(target STREQUAL "runtime_tests")
    kite_precompile(runtime_tests <gtest/gtest.h> <gmock/gmock.h> ${KITE_PCH_RUNTIME})
  else()
    target_precompile_headers(${target} REUSE_FROM runtime_tests)
  endif()
endfunction()

# kite_layer(name DEPS ...): a static library of every .cpp below src/<name>.
function(kite_layer name)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)  # a layer with no code yet
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  kite_unity(${name})
  kite_layer_header(${name})
endfunction()

# GCC takes a source file included into a unity file for a header, and warns about every type in it that
# holds a member of a file-private type (-Wsubobject-linkage); in a source file of its own that is fine.
function(kite_unity target)
  if(KITE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KITE_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# kite_tests(name LABEL label DEPS ... [UNITY_SKIP file...] [WHOLE_SUITES suite...]): one test executable of
# every .cpp below tests/<dir>, each case a CTest test, built as a unity build like the layers; the
# UNITY_SKIP files compile one by one (their file-private names repeat another file's). Each of the
# WHOLE_SUITES is one CTest test that runs all its cases in one process, so that they share what the suite
# sets up once (a window and its GL context).
function(kite_tests name)
  cmake_parse_arguments(T "" "LABEL" "DEPS;UNITY_SKIP;WHOLE_SUITES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(KITE_TEST_UNITY)
    kite_unity(${name})
  endif()
  list(TRANSFORM T_UNITY_SKIP PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  set_source_files_properties(${T_UNITY_SKIP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  kite_test_header(${name})
  if(KITE_TEST_LAUNCHER)  # discovery and every test run through it
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${KITE_TEST_LAUNCHER}")
  endif()
  set(filter "")
  if(T_WHOLE_SUITES)
    list(TRANSFORM T_WHOLE_SUITES APPEND ".*" OUTPUT_VARIABLE whole)
    list(JOIN whole ":" whole)
    set(filter TEST_FILTER "-${whole}")
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABEL}" DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" ${filter})
  foreach(suite IN LISTS T_WHOLE_SUITES)
    add_test(NAME ${suite} COMMAND ${name} --gtest_filter=${suite}.* WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${suite} PROPERTIES LABELS "${T_LABEL}")
  endforeach()
endfunction()
