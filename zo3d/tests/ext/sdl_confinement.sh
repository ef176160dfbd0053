#!/bin/bash
# Fails when a source outside the sys layer, its tests and the benchmarks that
# measure against bare SDL includes an SDL header.
set -euo pipefail
cd "$1"
allowed='^(zo3d/source/sys/|zo3d/tests/Sys|bench/(SysFrameBench|Batch2DBench|AudioMixBench)\.cpp$)'
found=$(grep -rlE --include='*.[ch]' --include='*.[ch]pp' --include='*.cc' --include='*.hh' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2/)?SDL[^>"]*\.h[>"]' \
  zo-core zo3d source tools bench tests | grep -vE "$allowed" || true)
if [[ -n $found ]]; then
  printf 'SDL header outside the sys layer: %s\n' $found >&2
  exit 1
fi
