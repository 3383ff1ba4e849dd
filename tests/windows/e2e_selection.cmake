# Every end-to-end test of the desktop game is named exactly once in
# CMakeLists.txt: played under wine too, or left to the desktop. A test added
# or renamed without a place there, or a name there that is no test, fails
# here rather than leave a platform unseen.
#
#   cmake -D program=<e2e test program> -D played_under_wine=<a:b:...>
#         -D desktop_only=<a:b:...> -P e2e_selection.cmake
cmake_minimum_required(VERSION 3.18)

execute_process(COMMAND ${program} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${program} --gtest_list_tests: ${status}\n${listing}")
endif()

# Suites end with a dot; their tests follow, indented, with a comment after
# the name of each instance of a parameterised test.
set(tests)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+\\.)$")
    set(suite ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)")
    list(APPEND tests "${suite}${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT tests)
  message(FATAL_ERROR "no tests in the listing of ${program}:\n${listing}")
endif()

string(REPLACE ":" ";" played_under_wine "${played_under_wine}")
string(REPLACE ":" ";" desktop_only "${desktop_only}")
set(problems)
foreach(name IN LISTS played_under_wine desktop_only)
  if(NOT name IN_LIST tests)
    string(APPEND problems "\n  ${name} is named, but there is no such test")
  endif()
endforeach()
foreach(name IN LISTS tests)
  list(FIND played_under_wine ${name} under_wine)
  list(FIND desktop_only ${name} desktop)
  if(under_wine EQUAL -1 AND desktop EQUAL -1)
    string(APPEND problems "\n  ${name} is named in neither list")
  elseif(NOT under_wine EQUAL -1 AND NOT desktop EQUAL -1)
    string(APPEND problems "\n  ${name} is named in both lists")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "tests/windows/CMakeLists.txt does not place every end-to-end test:${problems}")
endif()
