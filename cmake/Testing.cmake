find_package(GTest REQUIRED)
include(GoogleTest)

# zo_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable; each TEST becomes a CTest test carrying the labels.
function(zo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # gtest_discover_tests flattens its PROPERTIES, so a list of labels cannot pass
  # through it; label the discovered tests (listed in ${name}_TESTS) afterwards.
  if(ARG_LABELS)
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_file} "set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

# zo_add_tree_build(<name> FOLDER <binary dir> LABELS <labels...> CONFIGURE <cmake arguments...>
#                   [BUILD <build arguments...>])
# A test (fixture <name>) that configures and builds a companion tree of this
# one, for tests that need another compiler or no sanitizers. It carries the
# labels of the tests that need it, so that excluding those skips the build too.
function(zo_add_tree_build name)
  cmake_parse_arguments(ARG "" "FOLDER" "LABELS;CONFIGURE;BUILD" ${ARGN})
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
  set(settings ${PROJECT_BINARY_DIR}/${name}.cmake)
  file(WRITE ${settings} "set(SOURCE_DIR [==[${PROJECT_SOURCE_DIR}]==])\n"
    "set(BINARY_DIR [==[${ARG_FOLDER}]==])\n"
    "set(JOBS ${jobs})\n"
    "set(CONFIGURE_ARGS [==[${ARG_CONFIGURE}]==])\n"
    "set(BUILD_ARGS [==[${ARG_BUILD}]==])\n")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DSETTINGS=${settings} -P ${PROJECT_SOURCE_DIR}/cmake/BuildTree.cmake)
  set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name} LABELS "${ARG_LABELS}" TIMEOUT 1800)
endfunction()
