#!/bin/bash
# Traces the fixed-function primitive with buffer objects on the real driver and
# checks the calls apitrace saw: one glBufferData per stream and one for the
# indices on the write unlock, none on the read unlock, and one glDrawElements of
# the index range [6, 12).
# Usage: primitive_apitrace.sh GL_TEST_EXECUTABLE
set -euo pipefail
test_binary=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# apitrace preloads its wrapper in front of the sanitizer runtime.
ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 \
  apitrace trace --api gl --output "$work/run.trace" \
  "$test_binary" --gtest_filter='GL1PrimitiveDriver.BufferObjects' > "$work/run.log" 2>&1 ||
  fail "the traced test failed: $(cat "$work/run.log")"
apitrace dump --color=never "$work/run.trace" > "$work/dump.txt"

count() { grep -c -- "$1" "$work/dump.txt" || true; }

streams=$(count 'glBufferData(target = GL_ARRAY_BUFFER, .*usage = GL_STATIC_DRAW)')
indices=$(count 'glBufferData(target = GL_ELEMENT_ARRAY_BUFFER, .*usage = GL_STATIC_DRAW)')
draws=$(count 'glDrawElements(mode = GL_TRIANGLES, count = 6, type = GL_UNSIGNED_SHORT, indices = 0xc)')
all_draws=$(count 'glDrawElements(')

[[ $streams == 3 ]] || fail "expected 3 stream uploads, saw $streams"
[[ $indices == 1 ]] || fail "expected 1 index upload, saw $indices"
[[ $draws == 1 && $all_draws == 1 ]] || fail "expected one draw of indices [6, 12), saw $draws of $all_draws"
echo "apitrace: 3 stream uploads, 1 index upload, 1 draw of 6 indices at byte 12"
