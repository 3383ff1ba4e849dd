# The facts about the game's screen that the C++ and the browser tests share
# (tests/screen_facts.json), as a C++ header for the tests that link
# zarkovane_screen_facts: namespace screen_facts, one nested namespace for
# each group of the file, one constexpr int (or array of them) for each fact,
# its name in capitals: "colors": {"white": [255, 255, 255]} becomes
# screen_facts::colors::WHITE, an int[3]. "about" members are the file's
# comments and are left out. Written when CMake configures, and again
# whenever the file changes.
set(zarkovane_screen_facts_json ${CMAKE_CURRENT_LIST_DIR}/screen_facts.json)
set(zarkovane_screen_facts_dir ${PROJECT_BINARY_DIR}/screen_facts)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zarkovane_screen_facts_json})

# The C++ declarator and initializer of one value: "NAME = 25" for a number,
# "NAME[3] = {255, 255, 255}" for an array, "NAME[5][3] = {{...}, ...}" for an
# array of arrays. Only whole numbers are facts here; anything else stops
# the configuration.
function(zarkovane_screen_fact json_text name out)
  string(JSON type TYPE "${json_text}" ${ARGN})
  string(JSON value GET "${json_text}" ${ARGN})
  string(REGEX REPLACE "[ \t\r\n]" "" value "${value}")
  set(dimensions "")
  set(path ${ARGN})
  while(type STREQUAL "ARRAY")
    string(JSON length LENGTH "${json_text}" ${path})
    string(APPEND dimensions "[${length}]")
    list(APPEND path 0)
    string(JSON type TYPE "${json_text}" ${path})
  endwhile()
  string(REGEX REPLACE "[][,-]" "" digits "${value}")
  if(NOT type STREQUAL "NUMBER" OR NOT digits MATCHES "^[0-9]+$")
    list(JOIN ARGN "." where)
    message(FATAL_ERROR "${zarkovane_screen_facts_json}: ${where} must be a whole number or arrays of them")
  endif()
  string(REPLACE "[" "{" value "${value}")
  string(REPLACE "]" "}" value "${value}")
  string(REPLACE "," ", " value "${value}")
  string(TOUPPER "${name}" name)
  set(${out} "${name}${dimensions} = ${value}" PARENT_SCOPE)
endfunction()

file(READ ${zarkovane_screen_facts_json} zarkovane_screen_facts_text)
set(zarkovane_screen_facts_header
  "// Written by CMake from tests/screen_facts.json: change that file.\n#pragma once\n\nnamespace screen_facts {\n")
string(JSON group_count LENGTH "${zarkovane_screen_facts_text}")
math(EXPR last_group "${group_count} - 1")
foreach(g RANGE ${last_group})
  string(JSON group MEMBER "${zarkovane_screen_facts_text}" ${g})
  if(group STREQUAL "about")
    continue()
  endif()
  string(APPEND zarkovane_screen_facts_header "namespace ${group} {\n")
  string(JSON fact_count LENGTH "${zarkovane_screen_facts_text}" ${group})
  math(EXPR last_fact "${fact_count} - 1")
  foreach(f RANGE ${last_fact})
    string(JSON fact MEMBER "${zarkovane_screen_facts_text}" ${group} ${f})
    if(NOT fact STREQUAL "about")
      zarkovane_screen_fact("${zarkovane_screen_facts_text}" ${fact} declaration ${group} ${fact})
      string(APPEND zarkovane_screen_facts_header "inline constexpr int ${declaration};\n")
    endif()
  endforeach()
  string(APPEND zarkovane_screen_facts_header "}  // namespace ${group}\n")
endforeach()
string(APPEND zarkovane_screen_facts_header "}  // namespace screen_facts\n")
# Rewritten only when it changes, so that a new configuration rebuilds nothing.
file(CONFIGURE OUTPUT ${zarkovane_screen_facts_dir}/screen_facts.h CONTENT "${zarkovane_screen_facts_header}" @ONLY)

add_library(zarkovane_screen_facts INTERFACE)
target_include_directories(zarkovane_screen_facts INTERFACE ${zarkovane_screen_facts_dir})
