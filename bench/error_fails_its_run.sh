#!/bin/bash
# A benchmark that ends with an error fails its run: bench_run.py ends with status 1, naming the
# benchmark and its error (which it says only when the program itself ran to its end).
# usage: error_fails_its_run.sh BENCH_RUN_PY ERROR_BENCH
set -uo pipefail
said=$(python3 "$1" "$2" --benchmark_min_time=0.0001 2>&1 >/dev/null)
status=$?
expected="benchmark BM_EndsWithAnError ended with an error: ended with an error on purpose"
if ((status != 1)) || ! grep -qxF "$expected" <<<"$said"; then
  echo "error_fails_its_run: status $status, said:" >&2
  echo "$said" >&2
  exit 1
fi
