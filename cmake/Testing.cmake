find_package(GTest REQUIRED)

# The folder where test processes log the script functions they call (see
# source/tests/support/script_coverage.lua).
set(ZO_SCRIPT_COVERAGE_DIR ${PROJECT_BINARY_DIR}/script-coverage)
# The sample game's runs name their logs with this prefix (ZO_SCRIPT_COVERAGE_PREFIX
# in their environment): they alone must call the gameplay functions.
set(ZO_SAMPLE_COVERAGE_PREFIX sample-)

# Sets result when source, or a header beside it that it includes, names ZO_TEST_DATA_DIR.
function(zo_names_test_data source result)
  get_filename_component(folder ${source} DIRECTORY)
  set(files ${source})
  file(STRINGS ${source} includes REGEX "^#include \"")
  foreach(include ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "${folder}/\\1" header "${include}")
    if(EXISTS ${header})
      list(APPEND files ${header})
    endif()
  endforeach()
  foreach(candidate ${files})
    file(STRINGS ${candidate} named REGEX "ZO_TEST_DATA_DIR" LIMIT_COUNT 1)
    if(named)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# A skipped case fails its CTest test: every case is meant to run somewhere.
function(zo_fail_skipped_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set_property(TEST ${tests} APPEND PROPERTY FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

# zo_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#             [ENVIRONMENT <VAR=value...>] [TIMEOUT <seconds>] [LEAVE_OUT <gtest filter>]
#             [ALONE <cases...>] [SCRIPT_COVERAGE])
# One GoogleTest executable, run whole as one CTest test (a process per case
# would cost more than most cases) with the labels, the environment and the
# timeout of the whole program. LEAVE_OUT names the cases that only a CTest test
# of their own runs (on a display of their own, say). ALONE names cases that
# each need a process of their own (OpenAL Soft reads its configuration once per
# process) or the whole timeout for themselves: each is a CTest test named after
# the case, with the program's labels, environment and timeout. SCRIPT_COVERAGE
# makes the program log the script functions it calls for the test
# ScriptApiCoverage, which runs after it.
# Every test of a folder that registers one fails when a case is skipped.
function(zo_add_test name)
  cmake_parse_arguments(ARG "SCRIPT_COVERAGE" "TIMEOUT;LEAVE_OUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;ALONE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # A test program's own sources do not ship: unoptimised they build several times
  # faster, while the library sources under test (some race tests build a few
  # themselves) keep the tree's optimisation. A Release tree optimises them too,
  # since some faults show only when the caller is optimised, but at -O1: their
  # long case bodies build in about half the time they take at -O3. Like
  # every path the tests are built with, the data folder is given relative to the
  # build tree (see zo_tree_paths), so that a clone in another folder finds the
  # objects in the compiler cache; it is defined only where it is named, and only
  # those programs link zotest::treePath.
  file(RELATIVE_PATH data ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data)
  set(names_data FALSE)
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(relative MATCHES "(^|/)tests/")
      if(CMAKE_BUILD_TYPE STREQUAL "Release")
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -O1)
      else()
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -O0)
      endif()
    endif()
    zo_names_test_data(${path} named)
    if(named)
      set_property(SOURCE ${source} APPEND PROPERTY
        COMPILE_DEFINITIONS ZO_TEST_DATA_DIR="${data}")
      set(names_data TRUE)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(names_data)
    target_link_libraries(${name} PRIVATE zo-test-support)
  endif()
  set(left_out ${ARG_LEAVE_OUT} ${ARG_ALONE})
  list(JOIN left_out : left_out)
  set(filter)
  if(left_out)
    set(filter --gtest_filter=-${left_out})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(tests ${name})
  foreach(case ${ARG_ALONE})
    add_test(NAME ${case} COMMAND ${name} --gtest_filter=${case} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND tests ${case})
  endforeach()
  if(ARG_SCRIPT_COVERAGE)
    list(APPEND ARG_ENVIRONMENT ZO_SCRIPT_COVERAGE_DIR=${ZO_SCRIPT_COVERAGE_DIR})
    set_tests_properties(${tests} PROPERTIES
      FIXTURES_SETUP script_api_coverage FIXTURES_REQUIRED script_api_coverage_reset)
  endif()
  foreach(property LABELS ENVIRONMENT TIMEOUT)
    if(ARG_${property})
      set_tests_properties(${tests} PROPERTIES ${property} "${ARG_${property}}")
    endif()
  endforeach()
  get_property(checked DIRECTORY PROPERTY ZO_FAILS_SKIPPED)
  if(NOT checked)
    set_property(DIRECTORY PROPERTY ZO_FAILS_SKIPPED TRUE)
    cmake_language(DEFER CALL zo_fail_skipped_tests)
  endif()
endfunction()

# The environment of tests that open a display: SDL's start-up leaks in system
# libraries, which LeakSanitizer is told to ignore.
set(ZO_DISPLAY_TEST_ENVIRONMENT
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/zo3d/tests/support/lsan-display.supp)

# zo_add_tree_build(<name> FOLDER <binary dir> LABELS <labels...> CONFIGURE <cmake arguments...>
#                   [BUILD <build arguments...>])
# A test (fixture <name>) that configures and builds a companion tree of this
# one, for tests that need another compiler or no sanitizers. It carries the
# labels of the tests that need it, so that excluding those skips the build too.
# tools/test builds each tree beside the main build (<build>/<name>.cmake holds
# its settings).
function(zo_add_tree_build name)
  cmake_parse_arguments(ARG "" "FOLDER" "LABELS;CONFIGURE;BUILD" ${ARGN})
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
  set(settings ${PROJECT_BINARY_DIR}/${name}.cmake)
  file(WRITE ${settings} "set(SOURCE_DIR [==[${PROJECT_SOURCE_DIR}]==])\n"
    "set(BINARY_DIR [==[${ARG_FOLDER}]==])\n"
    "if(NOT JOBS)\n  set(JOBS ${jobs})\nendif()\n"
    "set(CONFIGURE_ARGS [==[-G${CMAKE_GENERATOR};${ARG_CONFIGURE}]==])\n"
    "set(BUILD_ARGS [==[${ARG_BUILD}]==])\n")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DSETTINGS=${settings} -P ${PROJECT_SOURCE_DIR}/cmake/BuildTree.cmake)
  set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name} LABELS "${ARG_LABELS}" TIMEOUT 1800)
endfunction()
