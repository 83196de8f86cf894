# vl_library(<name> ROOTS <dir>... [FLAT <dir>...] [DEPS <target>...])
#
# One static library per layer group. Its sources are every .cpp/.c below the
# given roots; its tests are every .cpp below tests/<root> (one GoogleTest
# program, <name>_tests); its benchmarks every .cpp below bench/<root>
# (one Google Benchmark program, <name>_bench); its fuzz targets every .cpp
# below fuzz/<root> (one program per file, only with VL_FUZZ). A FLAT root
# gives only the files directly in it (and directly in its tests/, bench/
# and fuzz/ folders): its subfolders may belong to other libraries.

# Seconds of each fuzz target's labelled test run.
set(VL_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under ctest -L fuzz")

function(vl_library name)
  cmake_parse_arguments(ARG "" "" "ROOTS;FLAT;DEPS" ${ARGN})
  set(sources "")
  set(tests "")
  set(benches "")
  set(fuzzers "")
  foreach(root IN LISTS ARG_ROOTS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${root}/*.cpp ${CMAKE_SOURCE_DIR}/${root}/*.c)
    list(APPEND sources ${s})
    file(GLOB_RECURSE t CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${root}/*.cpp)
    list(APPEND tests ${t})
    file(GLOB_RECURSE b CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${root}/*.cpp)
    list(APPEND benches ${b})
    file(GLOB_RECURSE f CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/${root}/*.cpp)
    list(APPEND fuzzers ${f})
  endforeach()
  foreach(root IN LISTS ARG_FLAT)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp ${CMAKE_SOURCE_DIR}/${root}/*.c)
    list(APPEND sources ${s})
    file(GLOB t CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${root}/*.cpp)
    list(APPEND tests ${t})
    file(GLOB b CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${root}/*.cpp)
    list(APPEND benches ${b})
    file(GLOB f CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/${root}/*.cpp)
    list(APPEND fuzzers ${f})
  endforeach()

  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A layer whose modules are not written yet.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} test_support)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                         PROPERTIES TIMEOUT 300)
  endif()

  if(benches)
    add_executable(${name}_bench ${benches})
    target_link_libraries(${name}_bench PRIVATE ${name} bench_support)
  endif()

  if(VL_FUZZ AND fuzzers)
    foreach(f IN LISTS fuzzers)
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
      set_tests_properties(fuzz_${fname} PROPERTIES LABELS fuzz TIMEOUT ${limit})
    endforeach()
  endif()
endfunction()
