#!/bin/bash
# Fails when the CI script could pass over a failure. Every status that counts is kept in one
# of a few fixed forms (`|| status=$?`, `|| status=1`, `|| failed=1` in the function that waits
# for the companion builds, `|| { ...; exit 1; }`), so any other way past a failure shows: no
# `|| true` or `|| :`, no test run again (--rerun-failed, --repeat, until), no ctest run that
# passes without tests, and the script ends with the status it kept. The check is tried on
# tools/test and .ci/run as they stand, then on copies with each known way of dropping a
# failure put back: each must be caught.
# usage: ci_counts_failures.sh SOURCE_ROOT
set -euo pipefail
root=$1

# A script's code: comments dropped, continued lines joined.
code() {
  sed -E -e ':a' -e '/\\$/{N;s/\\\n//;ba}' -e 's/(^|[[:space:]])#.*$//' "$1"
}

# What follows one `||` up to the next, without the spaces around it.
trimmed() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  echo "${text%"${text##*[![:space:]]}"}"
}

dropped='\|\|[[:space:]]*(true|:)([^[:alnum:]_-]|$)'
again='--rerun-failed|--repeat|(^|[^[:alnum:]_-])until([^[:alnum:]_-]|$)'
ctest='(^|[^[:alnum:]_-])ctest[[:space:]]'
block='^\{ .*; exit 1; \}$'

# Prints each way the CI scripts under folder $1 let a failure pass; nothing when there is none.
faults() {
  local file line rest after kept
  for file in "$1/tools/test" "$1/.ci/run"; do
    while IFS= read -r line; do
      [[ ! $line =~ $dropped ]] || echo "drops a status: $line"
      [[ ! $line =~ $again ]] || echo "runs tests again: $line"
      [[ ! $line =~ $ctest || $line == *--no-tests=error* ]] || echo "a ctest run passes without tests: $line"
      # An informational command whose failure is only said.
      [[ $line != glxinfo\ * ]] || continue
      rest=$line
      while [[ $rest == *'||'* ]]; do
        rest=${rest#*'||'}
        after=$(trimmed "${rest%%'||'*}")
        [[ $after == 'status=$?' || $after == status=1 || $after == failed=1 || $after =~ $block ]] ||
          echo "keeps no status after '||': $line"
      done
    done < <(code "$file")
  done
  kept=$(code "$1/tools/test" | grep -cE '(^|[^[:alnum:]_])status=0([^[:alnum:]_]|$)' || true)
  [[ $kept == 1 ]] || echo "tools/test sets status=0 $kept times, not once before the runs"
  [[ $(code "$1/tools/test" | grep -v '^[[:space:]]*$' | tail -n 1) == 'exit "$status"' ]] ||
    echo "tools/test does not end with exit \"\$status\""
}

failed=0
found=$(faults "$root")
if [[ -n $found ]]; then
  echo "tools/test or .ci/run lets a failure pass:" >&2
  echo "$found" >&2
  failed=1
fi

# Each way of dropping a failure that was once written, put back into a copy: the put-back's name,
# then the sed expression that makes it.
putbacks=(
  "a failed run tried again"
  '0,/^(run_tests .*) \|\| status=\$\?$/s//\1 || run_tests --test-dir build-test --rerun-failed || status=$?/'
  "the release run's status dropped"
  's/^(run_tests --test-dir build-test\/release.*) \|\| status=\$\?$/\1 || true/'
  "the fuzz and slow run's status dropped"
  's/^wait "\$fuzz_slow" \|\| status=\$\?$/wait "$fuzz_slow" || true/'
  "the companion builds' status dropped"
  's/^wait_companions \|\| status=1$/wait_companions || :/'
  "a run's failure only printed"
  '0,/^(run_tests .*) \|\| status=\$\?$/s//\1 || echo "failed: $?"/'
  "a run repeated until it passes"
  '0,/^(run_tests .*) \|\| status=\$\?$/s//until \1; do sleep 1; done/'
  "failing tests repeated"
  's/^(run_tests\(\) \{ ctest )/\1--repeat until-pass:3 /'
  "a ctest run without tests passing"
  's/^(run_tests\(\) \{ ctest .*) --no-tests=error/\1/'
  "the status kept reset"
  's/^(wait "\$fuzz_slow" .*)$/\1\nstatus=0/'
  "the status kept not given"
  's/^exit "\$status"$/exit 0/'
)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools" "$work/.ci"
cp "$root/.ci/run" "$work/.ci/run"
for ((i = 0; i < ${#putbacks[@]}; i += 2)); do
  name=${putbacks[i]}
  sed -E "${putbacks[i + 1]}" "$root/tools/test" >"$work/tools/test"
  if cmp -s "$root/tools/test" "$work/tools/test"; then
    echo "put-back '$name' no longer applies to tools/test: write it for the script as it is" >&2
    failed=1
  elif [[ -z $(faults "$work") ]]; then
    echo "put-back '$name' is not caught" >&2
    failed=1
  fi
done
exit "$failed"
