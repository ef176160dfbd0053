# Configures and builds a companion tree of the test tree (see zo_add_tree_build).
#   cmake -DSETTINGS=<file written by zo_add_tree_build> -P BuildTree.cmake
include(${SETTINGS})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} ${CONFIGURE_ARGS})
run(${CMAKE_COMMAND} --build ${BINARY_DIR} -j ${JOBS} ${BUILD_ARGS})
