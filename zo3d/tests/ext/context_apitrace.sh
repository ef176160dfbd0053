#!/bin/bash
# Traces the OpenGL 2.0 context's scenario on the real driver and checks the
# calls apitrace saw: the turned viewport and scissor box, no call for a second
# equal viewport, two rectangles in one draw, lines of two widths in two, and
# no draw for an empty present or for a batch pending when the context goes.
# Usage: context_apitrace.sh GL_TEST_EXECUTABLE
set -euo pipefail
test_binary=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# apitrace preloads its wrapper in front of the sanitizer runtime.
ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 \
  apitrace trace --api gl --output "$work/run.trace" \
  "$test_binary" --gtest_filter='GL2ContextDriver.TracedScenario' > "$work/run.log" 2>&1 ||
  fail "the traced test failed: $(cat "$work/run.log")"
apitrace dump --color=never "$work/run.trace" | grep -v '// fake' > "$work/dump.txt"

count() { grep -c -- "$1" "$work/dump.txt" || true; }

viewports=$(count 'glViewport(x = 0, y = 0, width = 480, height = 320)')
scissors=$(count 'glScissor(x = 430, y = 220, width = 50, height = 100)')
quads=$(count 'glDrawArrays(mode = GL_TRIANGLES, first = 0, count = 12)')
lines=$(count 'glDrawArrays(mode = GL_LINES, first = 0, count = 2)')
draws=$(count 'glDrawArrays(')

[[ $viewports == 1 ]] || fail "expected one turned viewport, saw $viewports"
[[ $scissors == 1 ]] || fail "expected one turned scissor box, saw $scissors"
[[ $quads == 1 ]] || fail "expected the two rectangles in one draw, saw $quads"
[[ $lines == 2 ]] || fail "expected two line draws, saw $lines"
[[ $draws == 3 ]] || fail "expected 3 draws in all, saw $draws"
echo "apitrace: viewport and scissor turned once each, 1 draw of two rectangles, 2 line draws, no other draw"
