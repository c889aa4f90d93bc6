# Writes the ctest entries of one test program: one entry per test suite (a fixture and its
# cases, or one parameterised suite), run as one process with --gtest_filter=SUITE.*. The engine
# harness puts every singleton back between cases, so a suite's cases start as in a fresh process;
# a case that needs a process of its own gets one from eng::test::inFreshProcess(). Suites of more
# than MAX_CASES cases are split into runs of at most that many, and the cases of suites matching
# ALONE (cases of seconds each: windows, drawn matches, long plays) get an entry each, so that no
# entry runs long.
#
# Included by ctest (see bm_test_suite in CMakeLists.txt) with EXE, OUT, NAME, WORKDIR,
# ENVIRONMENT, MAX_CASES and ALONE set; the entries go to OUT, which ctest then includes.
execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(WRITE "${OUT}" "add_test([=[${NAME}.LISTING]=] \"${EXE}\" --gtest_list_tests)\n")
  message(WARNING "${EXE} --gtest_list_tests failed (${result}): ${listing_error}")
  return()
endif()

set(content "")
set(suite "")
set(cases "")
set(count 0)
set(part 0)

# One entry for the cases gathered so far.
macro(flush_cases)
  if(NOT suite STREQUAL "" AND count GREATER 0)
    if(part EQUAL 0 AND NOT split)
      set(test_name "${NAME}.${suite}")
      set(filter "${suite}.*")
    elseif(count EQUAL 1)
      set(test_name "${NAME}.${cases}")
      set(filter "${cases}")
    else()
      math(EXPR shown "${part} + 1")
      set(test_name "${NAME}.${suite}.${shown}")
      list(JOIN cases ":" filter)
    endif()
    string(APPEND content "add_test([=[${test_name}]=] \"${EXE}\" [=[--gtest_filter=${filter}]=])\n")
    string(APPEND content "set_tests_properties([=[${test_name}]=] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" "
                          "ENVIRONMENT [=[${ENVIRONMENT}]=])\n")
    math(EXPR part "${part} + 1")
  endif()
  set(cases "")
  set(count 0)
endmacro()

# The suites and the size of each, to know which are split.
string(REPLACE "\n" ";" lines "${listing}")
set(sizes "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.$")
    set(current "${CMAKE_MATCH_1}")
    set(size_${current} 0)
  elseif(line MATCHES "^  ([^ ]+)")
    math(EXPR size_${current} "${size_${current}} + 1")
  endif()
endforeach()

foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.$")
    flush_cases()
    set(suite "${CMAKE_MATCH_1}")
    set(part 0)
    set(split FALSE)
    set(limit ${MAX_CASES})
    if(suite MATCHES "${ALONE}")
      set(limit 1)
    endif()
    if(size_${suite} GREATER limit)
      set(split TRUE)
    endif()
  elseif(line MATCHES "^  ([^ ]+)")
    list(APPEND cases "${suite}.${CMAKE_MATCH_1}")
    math(EXPR count "${count} + 1")
    if(split AND count EQUAL limit)
      flush_cases()
    endif()
  endif()
endforeach()
flush_cases()
file(WRITE "${OUT}" "${content}")
