#!/bin/bash
# Fails when the CI script could pass over a failure: a test run again until it
# passes, a ctest run that finds no tests, a build whose status is dropped.
set -euo pipefail
cd "$1"
failed=0
complain() { echo "tools/test: $*" >&2; failed=1; }
if grep -n -e '--repeat' tools/test .ci/run; then
  complain "runs tests again (--repeat)"
fi
while IFS= read -r line; do
  [[ $line == *--no-tests=error* ]] || complain "a ctest run passes without tests: $line"
done < <(grep -E '(^|[^[:alnum:]_-])ctest ' tools/test)
if grep -n -E '(cmake|companion).*\|\| *true' tools/test; then
  complain "drops a build's status"
fi
exit "$failed"
