# Sourced by the scripts that drive a probe under real X input. They set
# case_name and work (a scratch folder holding the probe's out and err), pid
# (the probe's) and wid (its window).

fail() {
  echo "${0##*/} $case_name: $*" >&2
  echo "--- probe output" >&2; cat "$work/out" >&2 || true
  echo "--- probe errors" >&2; cat "$work/err" >&2 || true
  exit 1
}

# For the trap on SIGTERM, which the outer timeout sends: names what the script was waiting in.
stopped() {
  fail "stopped by SIGTERM (timed out?) in ${FUNCNAME[*]:1}"
}

# Whether the output holds COUNT lines matching the extended regex.
has_lines() {
  (($(grep -cE "$1" "$work/out" || true) >= $2))
}

# Waits up to 60 s for a line matching the extended regex, COUNT times (default 1).
wait_for_line() {
  poll 60 has_lines "$1" "${2:-1}" || fail "no line matching '$1' within 60 s"
}

# Prints the first window that `xdotool search ARGS` finds, waiting up to 60 s.
# A window that goes away while xdotool walks the tree stops it with BadWindow,
# so a failed search is simply tried again.
search_window() {
  local found end=$((SECONDS + 60))
  while ((SECONDS < end)); do
    found=$(xdotool search "$@" 2>/dev/null | head -n 1 || true)
    [[ -n $found ]] && { echo "$found"; return 0; }
    sleep 0.05
  done
  fail "no window for: xdotool search $*"
}

# Runs COMMAND until it succeeds, for up to SECONDS seconds; returns 1 when it never does.
poll() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# Whether process $1 has ended (a zombie has).
ended() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [[ $state == Z* ]]
}

# Whether a window titled TITLE is mapped; sets box to it.
box_mapped() {
  # A window that goes while the tree is read fails the query: the next round reads it again.
  box=$( (xwininfo -root -tree || true) | awk -v title="\"$1\"" 'index($0, title) { print $1; exit }')
  [[ -n $box ]]
}

# Sets box to the window titled TITLE once it is mapped, waiting up to 60 s.
wait_for_box() {
  poll 60 box_mapped "$1" || fail "no alert window titled '$1' within 60 s"
}

# Ends the probe ($pid) with SIGTERM, or with "wait" lets it end by itself, and waits up to 60 s
# for its end: an ASan process on a busy machine takes seconds to go.
end_probe() {
  if [[ ${1:-} == wait ]]; then
    poll 60 ended "$pid" || fail "the probe did not end by itself within 60 s"
  else
    kill -TERM "$pid"
    poll 60 ended "$pid" || fail "the probe outlived SIGTERM by 60 s"
  fi
}

# "X Y WIDTH HEIGHT" of a window on the screen: geometry_of -id ID, or geometry_of -root.
geometry_of() {
  xwininfo "$@" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

size_of() {
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

pixel_at_10_10() {
  /usr/bin/import -window "$wid" "$work/shot.png"
  /usr/bin/convert "$work/shot.png" -format '%[pixel:p{10,10}]' info:
}

# Whether the window shows colour $1 at (10, 10); sets shown to what it shows.
shows_at_10_10() {
  shown=$(pixel_at_10_10)
  [[ $shown == "$1" ]]
}

# Fails unless the window shows colour $1 at (10, 10) within 30 s: a busy machine draws late.
expect_pixel_at_10_10() {
  poll 30 shows_at_10_10 "$1" || fail "expected '$1' at (10, 10), got '$shown' ($2)"
}

expect_eq() {
  [[ $1 == "$2" ]] || fail "expected '$2', got '$1' ($3)"
}
