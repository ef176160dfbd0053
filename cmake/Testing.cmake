find_package(GTest REQUIRED)
include(GoogleTest)

# The folder where test processes log the script functions they call (see
# source/tests/support/script_coverage.lua).
set(ZO_SCRIPT_COVERAGE_DIR ${PROJECT_BINARY_DIR}/script-coverage)
# The sample game's runs name their logs with this prefix (ZO_SCRIPT_COVERAGE_PREFIX
# in their environment): they alone must call the gameplay functions.
set(ZO_SAMPLE_COVERAGE_PREFIX sample-)

# zo_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#             [ENVIRONMENT <VAR=value...>] [TIMEOUT <seconds>] [LEAVE_OUT <gtest filter>]
#             [SCRIPT_COVERAGE])
# One GoogleTest executable; each TEST becomes a CTest test carrying the labels,
# the environment and the timeout. LEAVE_OUT names the cases that only a CTest
# test of their own runs (on a display of their own, say). SCRIPT_COVERAGE makes
# each test log the script functions it calls for the test ScriptApiCoverage,
# which runs after them.
function(zo_add_test name)
  cmake_parse_arguments(ARG "SCRIPT_COVERAGE" "TIMEOUT;LEAVE_OUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # A test program's own sources do not ship: unoptimised they build several times
  # faster, while the library sources under test (some race tests build a few
  # themselves) keep the tree's optimisation.
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    if(path MATCHES "(^|/)tests/")
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -O0)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(filter)
  if(ARG_LEAVE_OUT)
    set(filter TEST_FILTER "-${ARG_LEAVE_OUT}")
  endif()
  # Listing at build time runs beside the other build steps, once per link; on a
  # loaded machine a listing may take long, which must cost time, never the run.
  gtest_discover_tests(${name} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 600
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} ${filter})
  # gtest_discover_tests flattens its PROPERTIES, so lists (labels, environment)
  # cannot pass through it; set them on the discovered tests (listed in
  # ${name}_TESTS) afterwards.
  set(properties)
  if(ARG_SCRIPT_COVERAGE)
    list(APPEND ARG_ENVIRONMENT ZO_SCRIPT_COVERAGE_DIR=${ZO_SCRIPT_COVERAGE_DIR})
    string(APPEND properties " FIXTURES_SETUP script_api_coverage FIXTURES_REQUIRED script_api_coverage_reset")
  endif()
  if(ARG_LABELS)
    string(APPEND properties " LABELS [==[${ARG_LABELS}]==]")
  endif()
  if(ARG_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
  endif()
  if(ARG_TIMEOUT)
    string(APPEND properties " TIMEOUT ${ARG_TIMEOUT}")
  endif()
  if(properties)
    set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${properties_file} "set_tests_properties(\${${name}_TESTS} PROPERTIES${properties})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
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
