# Run by ctest (see TestShards.cmake): makes one test entry per suite of a
# test program, listing the suites again when the program or its settings
# (TestShards.cmake's include file) changed.
# A program not built yet fails as one entry that says so.
get_filename_component(program "${VL_SHARDS_PROGRAM}" NAME)
if(NOT EXISTS "${VL_SHARDS_PROGRAM}")
  add_test("${program}_NOT_BUILT" "${VL_SHARDS_PROGRAM}")
  return()
endif()
if(NOT EXISTS "${VL_SHARDS_LIST}" OR "${VL_SHARDS_PROGRAM}" IS_NEWER_THAN "${VL_SHARDS_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${VL_SHARDS_LIST}"
   OR "${VL_SHARDS_SETTINGS}" IS_NEWER_THAN "${VL_SHARDS_LIST}")
  execute_process(COMMAND "${VL_SHARDS_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${VL_SHARDS_WORKDIR}" TIMEOUT 60
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${VL_SHARDS_PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
  endif()
  # Suites start in column 0 and end with '.'; their cases are indented.
  # A parameterised suite or case carries a comment after its name.
  string(REPLACE "\n" ";" lines "${listing}")
  string(REPLACE ":" ";" exclude "${VL_SHARDS_EXCLUDE}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      set(skip_${suite} "")
      list(FIND exclude "${suite}" at)
      if(at GREATER -1)
        set(suite "")
      else()
        list(APPEND suites "${suite}")
      endif()
    elseif(line MATCHES "^  ([^ ]+)" AND suite)
      list(FIND exclude "${suite}.${CMAKE_MATCH_1}" at)
      if(at GREATER -1)
        list(APPEND skip_${suite} "${suite}.${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  # Two programs may have suites of one name: an entry's name starts with
  # its program's.
  set(text "if(NOT DEFINED ENV{VL_TEST_WHOLE})\n")
  set(gl "")
  foreach(suite IN LISTS suites)
    set(name "${program}/${suite}")
    set(filter "${suite}.*")
    if(skip_${suite})
      list(JOIN skip_${suite} ":" skipped)
      string(APPEND filter "-${skipped}")
    endif()
    string(APPEND text "add_test([==[${name}]==] [==[${VL_SHARDS_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${VL_SHARDS_TIMEOUT} WORKING_DIRECTORY [==[${VL_SHARDS_WORKDIR}]==])\n")
    if(VL_SHARDS_GL_REGEX AND suite MATCHES "${VL_SHARDS_GL_REGEX}")
      string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES LABELS gl "
             "ENVIRONMENT [==[${VL_SHARDS_GL_ENVIRONMENT}]==])\n")
      set(gl 1)
    endif()
  endforeach()
  # With VL_TEST_WHOLE set when ctest runs, the program is one entry instead
  # (label whole), every suite in one process as a player's run is, with the
  # suites left out above left out here too.
  set(filter "")
  foreach(left IN LISTS exclude)
    if(left MATCHES "\\.")
      list(APPEND filter "${left}")
    else()
      list(APPEND filter "${left}.*")
    endif()
  endforeach()
  set(whole_args "")
  if(filter)
    list(JOIN filter ":" filter)
    set(whole_args " [==[--gtest_filter=-${filter}]==]")
  endif()
  string(APPEND text "else()\n"
         "add_test([==[${program}]==] [==[${VL_SHARDS_PROGRAM}]==]${whole_args})\n"
         "set_tests_properties([==[${program}]==] PROPERTIES LABELS whole TIMEOUT 3600 "
         "WORKING_DIRECTORY [==[${VL_SHARDS_WORKDIR}]==])\n")
  if(gl)
    string(APPEND text "set_tests_properties([==[${program}]==] PROPERTIES "
           "ENVIRONMENT [==[${VL_SHARDS_GL_ENVIRONMENT}]==])\n")
  endif()
  string(APPEND text "endif()\n")
  file(WRITE "${VL_SHARDS_LIST}" "${text}")
endif()
include("${VL_SHARDS_LIST}")
