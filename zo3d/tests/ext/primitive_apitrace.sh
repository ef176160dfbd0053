#!/bin/bash
# Traces the fixed-function primitive with buffer objects on the real driver and
# checks the calls apitrace saw: one glBufferData per stream and one for the
# indices on the write unlock, none on the read unlock, and one glDrawElements of
# the index range [6, 12).
# Usage: primitive_apitrace.sh GL_TEST_EXECUTABLE
set -euo pipefail
test_binary=$1

. "$(dirname "$0")/apitrace_run.sh"
trace_test "$test_binary" 'GL1PrimitiveDriver.BufferObjects'

streams=$(count 'glBufferData(target = GL_ARRAY_BUFFER, .*usage = GL_STATIC_DRAW)')
indices=$(count 'glBufferData(target = GL_ELEMENT_ARRAY_BUFFER, .*usage = GL_STATIC_DRAW)')
draws=$(count 'glDrawElements(mode = GL_TRIANGLES, count = 6, type = GL_UNSIGNED_SHORT, indices = 0xc)')
all_draws=$(count 'glDrawElements(')

[[ $streams == 3 ]] || fail "expected 3 stream uploads, saw $streams"
[[ $indices == 1 ]] || fail "expected 1 index upload, saw $indices"
[[ $draws == 1 && $all_draws == 1 ]] || fail "expected one draw of indices [6, 12), saw $draws of $all_draws"
echo "apitrace: 3 stream uploads, 1 index upload, 1 draw of 6 indices at byte 12"
