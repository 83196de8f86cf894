# vl_library(<name> ROOTS <dir>... [FLAT <dir>...] [PLANNED <dir>...] [DEPS <target>...]
#            [TEST_DEPS <target>...] [BENCH_DEPS <target>...] [SEPARATE <file>...])
#
# One static library per layer group. Its sources are every .cpp/.c below the
# given roots; its tests are every .cpp below tests/<root> (one GoogleTest
# program, <name>_tests); its benchmarks every .cpp below bench/<root>
# (one Google Benchmark program, <name>_bench); its fuzz targets every .cpp
# below fuzz/<root> (one program per file, only with VL_FUZZ). A FLAT root
# gives only the files directly in it (and directly in its tests/, bench/
# and fuzz/ folders): its subfolders may belong to other libraries.
#
# Every root in ROOTS and FLAT must exist: a misspelt root would otherwise build nothing
# and say nothing. A module whose folder is not written yet is listed under
# PLANNED, and moves to ROOTS with its first file. TEST_DEPS and BENCH_DEPS are
# what only the test or benchmark program links: oracles and baselines.
# SEPARATE names files (from the top of the tree, sources or tests) that the
# unity build compiles on their own, see vl_unity.

# Seconds of each fuzz target's labelled test run.
set(VL_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under ctest -L fuzz")
set(VL_BENCH_SMOKE_SECONDS 0.0001 CACHE STRING "Least time of each benchmark in its run under ctest -L bench")

function(vl_library name)
  cmake_parse_arguments(ARG "" "" "ROOTS;FLAT;PLANNED;DEPS;TEST_DEPS;BENCH_DEPS;SEPARATE" ${ARGN})
  foreach(root IN LISTS ARG_ROOTS ARG_FLAT)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${root})
      message(FATAL_ERROR "Library ${name}: root ${root} does not exist "
                          "(list a module that is not written yet under PLANNED)")
    endif()
  endforeach()
  foreach(root IN LISTS ARG_PLANNED)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${root})
      message(FATAL_ERROR "Library ${name}: planned root ${root} exists now; move it to ROOTS")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VL_CLAIMED_ROOTS ${ARG_ROOTS})
  set_property(GLOBAL APPEND PROPERTY VL_CLAIMED_FLAT ${ARG_FLAT})
  foreach(file IN LISTS ARG_SEPARATE)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${file})
      message(WARNING "Library ${name}: SEPARATE names ${file}, which does not exist")
    endif()
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()

  # No CONFIGURE_DEPENDS on these globs: vl_check_claimed's one recursive
  # glob over the top folders has it, and so re-runs the configuration when
  # a source file appears or goes anywhere below them. A checked glob per
  # root made every build, even one with nothing to do, re-check hundreds.
  set(sources "")
  set(tests "")
  set(benches "")
  set(fuzzers "")
  foreach(root IN LISTS ARG_ROOTS)
    file(GLOB_RECURSE s
         ${CMAKE_SOURCE_DIR}/${root}/*.cpp ${CMAKE_SOURCE_DIR}/${root}/*.c)
    list(APPEND sources ${s})
    file(GLOB_RECURSE t ${CMAKE_SOURCE_DIR}/tests/${root}/*.cpp)
    list(APPEND tests ${t})
    file(GLOB_RECURSE b ${CMAKE_SOURCE_DIR}/bench/${root}/*.cpp)
    list(APPEND benches ${b})
    file(GLOB_RECURSE f ${CMAKE_SOURCE_DIR}/fuzz/${root}/*.cpp)
    list(APPEND fuzzers ${f})
  endforeach()
  foreach(root IN LISTS ARG_FLAT)
    file(GLOB s ${CMAKE_SOURCE_DIR}/${root}/*.cpp ${CMAKE_SOURCE_DIR}/${root}/*.c)
    list(APPEND sources ${s})
    file(GLOB t ${CMAKE_SOURCE_DIR}/tests/${root}/*.cpp)
    list(APPEND tests ${t})
    file(GLOB b ${CMAKE_SOURCE_DIR}/bench/${root}/*.cpp)
    list(APPEND benches ${b})
    file(GLOB f ${CMAKE_SOURCE_DIR}/fuzz/${root}/*.cpp)
    list(APPEND fuzzers ${f})
  endforeach()

  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    vl_unity(${name})
  else()
    # A layer whose modules are not written yet.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} test_support ${ARG_TEST_DEPS})
    vl_test_program(${name}_tests)
    vl_test_shards(${name}_tests)
  endif()

  if(benches)
    add_executable(${name}_bench ${benches})
    target_link_libraries(${name}_bench PRIVATE ${name} bench_support ${ARG_BENCH_DEPS})
    # Not a unity build: benchmark files name their pairs' halves alike
    # (Document, ReadOwn, Insert_Vl), and they are few.
    vl_bench_options(${name}_bench)
    set_property(GLOBAL APPEND PROPERTY VL_BENCH_PROGRAMS ${name}_bench)
    # A sanitizer build measures nothing: its benchmarks are built only when
    # asked for (the benchmarks target).
    if(VL_SANITIZE)
      set_target_properties(${name}_bench PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endif()

  if(VL_FUZZ AND fuzzers)
    vl_fuzz_targets(${name} ${fuzzers})
  endif()
endfunction()

# Compiles a target's sources in batches of VL_UNITY_BATCH files, each batch one
# translation unit, so that shared headers are parsed once per batch instead of
# once per file. Files that cannot share a unit (same-named helpers in
# anonymous namespaces, macros that leak) set SKIP_UNITY_BUILD_INCLUSION.
# g++ takes every .cpp after a batch's first for a header and would warn about
# its classes that use types of its own anonymous namespace, which is sound
# inside one source file; the non-unity build keeps that warning.
function(vl_unity target)
  if(VL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${VL_UNITY_BATCH})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# What every test program shares: unity batches, the test code's optimisation
# level and the precompiled header.
function(vl_test_program target)
  vl_unity(${target})
  vl_test_options(${target})
  if(VL_PCH)
    target_precompile_headers(${target} REUSE_FROM test_pch)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-error=invalid-pch>)
  endif()
endfunction()

# In the tests' configuration the test programs' own code is compiled at -Og:
# it costs half what -O1 does to compile, and what the tests exercise is the
# libraries, which keep -O1.
function(vl_test_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Check>:-Og>)
endfunction()

# GoogleTest's and GoogleMock's headers are most of what a test file costs to
# parse: every test program uses one header precompiled once, compiled with
# the test programs' flags (it sees the core library's include folders and
# definitions, as they do). g++ passes the header over in a program that
# defines a macro the header's own compilation did not, such as a test
# dependency's -D flag; it then says so and compiles without it
# (vl_drop_reentrant removes the common case).
function(vl_test_pch_target)
  if(VL_PCH)
    set(source ${CMAKE_BINARY_DIR}/test_pch.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The test programs' precompiled header is built with this file.\n")
    add_library(test_pch OBJECT ${source})
    target_link_libraries(test_pch PRIVATE core test_support)
    vl_unity(test_pch)
    vl_test_options(test_pch)
    target_precompile_headers(test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endfunction()

# A benchmark file holds both sides of its pairs; the peer's side is often a
# header-only library (RapidJSON, rapidxml, the standard containers) compiled
# right there. Benchmark programs are compiled as a user's release build would
# compile that peer: -O2 without the C library's assertions. The program's own
# assertions do not depend on NDEBUG and stay on; its libraries keep the
# configuration's level (-O2 at the benchmark configuration, tools/bench.sh).
# As in every -O2 build, the optimiser's flow diagnostics do not stop it. The
# tests' configuration (Check) measures nothing: there they only have to
# build, at the test programs' -Og, which compiles them in four fifths of the
# time.
function(vl_bench_options target)
  target_compile_options(${target} PRIVATE $<IF:$<CONFIG:Check>,-Og,-O2>
                         $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Check>>>:${VL_FLOW_WARNINGS}>)
  target_compile_definitions(${target} PRIVATE NDEBUG)
endfunction()

# Fails the configuration when a source file below a top folder belongs to no
# library or program: a new module folder that nobody listed would otherwise
# not be built, nor its tests run. Its glob is also the one that notices a
# source file added or removed below a top folder (the libraries' own globs
# are not checked at build time).
function(vl_check_claimed)
  get_property(roots GLOBAL PROPERTY VL_CLAIMED_ROOTS)
  set(globs "")
  foreach(kind IN ITEMS "" tests/ bench/ fuzz/)
    foreach(top IN ITEMS Core Engine Services Vara Protocols PreLauncher)
      list(APPEND globs ${CMAKE_SOURCE_DIR}/${kind}${top}/*.cpp ${CMAKE_SOURCE_DIR}/${kind}${top}/*.c)
    endforeach()
  endforeach()
  file(GLOB_RECURSE unclaimed CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${globs})
  foreach(root IN LISTS roots)
    list(FILTER unclaimed EXCLUDE REGEX "^((tests|bench|fuzz)/)?${root}/")
  endforeach()
  get_property(flat GLOBAL PROPERTY VL_CLAIMED_FLAT)
  foreach(root IN LISTS flat)
    list(FILTER unclaimed EXCLUDE REGEX "^((tests|bench|fuzz)/)?${root}/[^/]+$")
  endforeach()
  if(unclaimed)
    list(JOIN unclaimed "\n  " text)
    message(FATAL_ERROR "Sources below no library root (add the module to cmake/Libraries.cmake):\n  ${text}")
  endif()
endfunction()

# Roots that a program builds rather than a library (see cmake/Programs.cmake).
# One libFuzzer program per file, linked to the library, with a short labelled
# run over its seeds (ctest -L fuzz). Only with VL_FUZZ; the target fuzzers
# builds them all.
function(vl_fuzz_targets name)
  foreach(f IN LISTS ARGN)
    get_filename_component(fname ${f} NAME_WE)
    add_executable(fuzz_${fname} ${f})
    target_compile_options(fuzz_${fname} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${fname} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${fname} PRIVATE ${name})
    # A short run from the target's seeds, when it has any (ctest -L fuzz).
    # New inputs and crash files go to the build's fuzz-runs/, never into
    # the tree.
    set(run ${CMAKE_BINARY_DIR}/fuzz-runs/${fname})
    file(MAKE_DIRECTORY ${run})
    set(seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/${fname})
    if(NOT EXISTS ${seeds})
      set(seeds "")
    endif()
    add_test(NAME fuzz_${fname}
             COMMAND fuzz_${fname} -max_total_time=${VL_FUZZ_SECONDS} -timeout=30 -print_final_stats=1
                     -artifact_prefix=${run}- ${run} ${seeds})
    math(EXPR limit "${VL_FUZZ_SECONDS} * 3 + 120")
    # UBSan goes on after a finding unless told to halt: only a halt is a
    # crash that libFuzzer keeps and that fails the run.
    set_tests_properties(fuzz_${fname} PROPERTIES LABELS fuzz TIMEOUT ${limit}
                         ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    if(NOT TARGET fuzzers)
      add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers fuzz_${fname})
  endforeach()
endfunction()

function(vl_claim)
  set_property(GLOBAL APPEND PROPERTY VL_CLAIMED_ROOTS ${ARGN})
endfunction()

# The target `benchmarks` builds every benchmark program, and
# bench_programs.txt in the build tree lists their paths for tools/bench.sh.
# Each program also runs once as a test (label bench), every benchmark for
# the shortest time, in the shuffled order: a benchmark that aborts or hangs
# fails the tests, and so CI (`ctest -L bench`). What it measures there means
# nothing; the ratios come from tools/bench.sh.
function(vl_bench_manifest)
  get_property(programs GLOBAL PROPERTY VL_BENCH_PROGRAMS)
  add_custom_target(benchmarks)
  set(paths "")
  foreach(program IN LISTS programs)
    add_dependencies(benchmarks ${program})
    string(APPEND paths "$<TARGET_FILE:${program}>\n")
    if(NOT VL_SANITIZE)
      add_test(NAME bench/${program}
               COMMAND ${program} --benchmark_min_time=${VL_BENCH_SMOKE_SECONDS})
      set_tests_properties(bench/${program} PROPERTIES LABELS bench TIMEOUT 300)
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench_programs.txt CONTENT "${paths}")
endfunction()

# pkg-config flags of threaded libraries (SDL2, SDL2_ttf, GLib) add
# -D_REENTRANT, which glibc no longer reads (g++ defines _GNU_SOURCE). Dropped
# from every imported target, so that the programs linking them compile with
# the same macros as the test programs' shared precompiled header.
function(vl_drop_reentrant)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY IMPORTED_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
    if(options)
      list(REMOVE_ITEM options -D_REENTRANT)
      set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_OPTIONS "${options}")
    endif()
  endforeach()
endfunction()
