# libFuzzer targets. A fuzz tree (configured with clang and ZO_FUZZ=ON) builds
# the libraries with coverage and the fuzzers only. A test tree registers a
# timed run of each fuzzer (label fuzz); the runs first build the fuzz tree in
# <build>/fuzz, because the fuzzer runtime needs clang while the tests may not.
#
# zo_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>
#               [DEFINITIONS <definitions...>] [CORPUS <seed folders...>]
#               [FLAGS <extra libFuzzer flags of the timed run...>])
# A seed folder that does not exist fails the configure.

set(ZO_FUZZ_SECONDS 20 CACHE STRING "How long each fuzzer runs in the tests")
set(ZO_FUZZ_TREE ${PROJECT_BINARY_DIR}/fuzz)

function(zo_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS;CORPUS;FLAGS" ${ARGN})
  if(ZO_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  foreach(folder ${ARG_CORPUS})
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "${name}: the corpus folder ${folder} does not exist")
    endif()
  endforeach()
  if(NOT ZO_COMPANION_TREES)
    return()
  endif()
  # The fuzz tree builds these targets alone.
  set_property(GLOBAL APPEND PROPERTY ZO_FUZZERS ${name})
  file(RELATIVE_PATH dir ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  # libFuzzer adds what it finds to its first corpus folder: a scratch one.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name}
    COMMAND ${ZO_FUZZ_TREE}/${dir}/${name} -max_total_time=${ZO_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 ${ARG_FLAGS}
      -print_final_stats=1 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${work} ${ARG_CORPUS})
  # OpenAL's complaints at exit (a device left open) fail the run: its exit status does not show them.
  # The audio output keeps them quiet unless its log level is set.
  set_tests_properties(${name} PROPERTIES LABELS fuzz FIXTURES_REQUIRED fuzz_tree TIMEOUT 900
    ENVIRONMENT ALSOFT_LOGLEVEL=1 FAIL_REGULAR_EXPRESSION "AL lib: \\(EE\\)")
endfunction()
