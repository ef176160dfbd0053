# Sourced by the apitrace checks: trace_test BINARY FILTER runs one gtest case
# of BINARY under apitrace and leaves the dump in $work/dump.txt; count PATTERN
# counts its lines that match. fail MESSAGE ends the check.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

trace_test() {
  # apitrace preloads its wrapper in front of the sanitizer runtime.
  ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 \
    apitrace trace --api gl --output "$work/run.trace" \
    "$1" --gtest_filter="$2" > "$work/run.log" 2>&1 ||
    fail "the traced test failed: $(cat "$work/run.log")"
  # Lines marked "// fake" are apitrace's own.
  apitrace dump --color=never "$work/run.trace" | grep -v '// fake' > "$work/dump.txt"
}

count() { grep -c -- "$1" "$work/dump.txt" || true; }
