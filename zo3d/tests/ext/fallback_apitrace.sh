#!/bin/bash
# Traces the shell's order of factories on a driver without framebuffer
# objects and checks what the fixed-function context sent from its mirror's
# sync on (the first texture-matrix mode, which only that back end uses): no
# framebuffer bind for setRenderTarget, and the scene still drawn.
# Usage: fallback_apitrace.sh GL1_CONTEXT_TEST_EXECUTABLE
set -euo pipefail
test_binary=$1

. "$(dirname "$0")/apitrace_run.sh"
export MESA_EXTENSION_OVERRIDE="-GL_EXT_framebuffer_object -GL_ARB_framebuffer_object"
trace_test "$test_binary" 'GL1FallbackRow.*'

start=$( (grep -n 'glMatrixMode(mode = GL_TEXTURE)' "$work/dump.txt" || true) | head -1 | cut -d: -f1)
[[ -n $start ]] || fail "no fixed-function mirror sync in the trace"
tail -n +"$start" "$work/dump.txt" > "$work/gl1.txt"
binds=$(grep -c 'glBindFramebuffer' "$work/gl1.txt" || true)
draws=$(grep -c 'glDrawArrays(mode = GL_TRIANGLES' "$work/gl1.txt" || true)

[[ $binds == 0 ]] || fail "expected no framebuffer bind, saw $binds"
[[ $draws -ge 1 ]] || fail "expected the scene's draws, saw $draws"
echo "fixed-function context without framebuffer objects: $draws draws, no bind"
