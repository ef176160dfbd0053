# Builds a libFuzzer target in a clang build tree of its own and runs it: the
# fuzzer runtime needs clang, while the main tree may be built with gcc.
#   cmake -DSOURCE_DIR=<tree> -DBINARY_DIR=<clang tree> -DTARGET=<name> -DEXECUTABLE=<its path>
#         -DCORPUS=<seeds> -DSECONDS=<n> -P RunClangFuzzer.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DZO_SANITIZE=ON -DZO_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link)
run(${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET} -j 4)

# libFuzzer adds what it finds to its first corpus folder: a scratch copy of the seeds.
set(work ${BINARY_DIR}/${TARGET}-corpus)
file(REMOVE_RECURSE ${work})
file(COPY ${CORPUS}/ DESTINATION ${work})
run(${EXECUTABLE} -max_total_time=${SECONDS} -rss_limit_mb=4096 -print_final_stats=1
  -artifact_prefix=${BINARY_DIR}/${TARGET}- ${work})
