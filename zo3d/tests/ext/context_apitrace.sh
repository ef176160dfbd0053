#!/bin/bash
# Traces the OpenGL 2.0 context's scenario on the real driver and checks the
# calls apitrace saw: the turned viewport and scissor box, no call for a second
# equal viewport, two rectangles in one draw, lines of two widths in two, and
# no draw for an empty present or for a batch pending when the context goes.
# Usage: context_apitrace.sh GL_TEST_EXECUTABLE
set -euo pipefail
test_binary=$1

. "$(dirname "$0")/apitrace_run.sh"
trace_test "$test_binary" 'GL2ContextDriver.TracedScenario'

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
