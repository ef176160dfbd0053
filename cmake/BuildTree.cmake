# Configures and builds a companion tree of the test tree (see zo_add_tree_build).
#   cmake -DSETTINGS=<file written by zo_add_tree_build> [-DJOBS=<n>] -P BuildTree.cmake
# tools/test starts these builds beside the main one; a second build of the same
# tree (the tree's test) waits for the first and then finds little to do.
include(${SETTINGS})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${BINARY_DIR})
file(LOCK ${BINARY_DIR}.lock GUARD PROCESS TIMEOUT 7200 RESULT_VARIABLE locked)
if(locked)
  message(FATAL_ERROR "cannot lock ${BINARY_DIR}.lock: ${locked}")
endif()
# The build re-runs CMake itself when a CMakeLists.txt changes; configuring
# again is needed only for a new tree or new settings.
set(stamp ${BINARY_DIR}/zo-tree-settings.txt)
set(wanted "${CONFIGURE_ARGS}")
set(done "")
if(EXISTS ${stamp} AND EXISTS ${BINARY_DIR}/CMakeCache.txt)
  file(READ ${stamp} done)
endif()
if(NOT done STREQUAL wanted)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} ${CONFIGURE_ARGS})
  file(WRITE ${stamp} "${wanted}")
endif()
run(${CMAKE_COMMAND} --build ${BINARY_DIR} -j ${JOBS} ${BUILD_ARGS})
