# Test programs run in ctest one entry per test suite (fixture): the entry
# runs the suite's cases in one process. Starting the program costs tens of
# milliseconds, which, paid once per case, was most of what the fast tests
# took. A failing entry's output names the failing cases, as GoogleTest
# prints them.
#
# The suites are listed when ctest runs (as gtest_discover_tests' PRE_TEST
# mode does): the list is made again from `--gtest_list_tests` whenever the
# program is newer than it.
#
#   vl_test_shards(<target> [EXCLUDE <case>...] [TIMEOUT <seconds>])
#
# EXCLUDE names suites that get no entry, or cases left out of their suite's
# entry (those that have an entry of their own).
set(VL_TEST_SHARDS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestShardsList.cmake)

# Suites that draw through OpenGL are named Gl<Capital>... in any test
# program (a parameterised suite behind its instantiation's prefix,
# States/GlUi...): their entries carry the label gl and run on Mesa's software
# rasteriser with stable results, whatever the machine (two rasteriser
# threads, 128-bit vectors, the surfaceless EGL platform, no display).
set(VL_GL_SUITE_REGEX "^([A-Za-z0-9_]+/)?Gl[A-Z0-9]")
set(VL_GL_TEST_ENVIRONMENT EGL_PLATFORM=surfaceless SDL_VIDEODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
    GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 LP_NATIVE_VECTOR_WIDTH=128)
# Under ThreadSanitizer Mesa's shader compiler (LLVM) holds more locks at
# once than the sanitizer's deadlock detector can track, and its drivers,
# not built with the sanitizer, synchronise in ways it cannot see: the GL
# suites run without deadlock detection and with Mesa's races suppressed
# (tools/sanitize/tsan.supp). The rest of the program keeps both.
if(VL_SANITIZE MATCHES "thread")
  list(APPEND VL_GL_TEST_ENVIRONMENT
       "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:detect_deadlocks=0:suppressions=${CMAKE_SOURCE_DIR}/tools/sanitize/tsan.supp")
endif()

function(vl_test_shards target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "EXCLUDE" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  list(JOIN ARG_EXCLUDE ":" exclude)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(VL_SHARDS_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(VL_SHARDS_LIST [==[${list_file}]==])
set(VL_SHARDS_EXCLUDE [==[${exclude}]==])
set(VL_SHARDS_TIMEOUT ${ARG_TIMEOUT})
set(VL_SHARDS_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(VL_SHARDS_GL_REGEX [==[${VL_GL_SUITE_REGEX}]==])
set(VL_SHARDS_GL_ENVIRONMENT [==[${VL_GL_TEST_ENVIRONMENT}]==])
set(VL_SHARDS_SETTINGS [==[${include_file}]==])
include([==[${VL_TEST_SHARDS_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
