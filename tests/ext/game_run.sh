# Sourced by the scripts that run the real game on the display xvfb_run.sh made for it:
# a scratch folder $work holding the game's HOME, and start_game, which starts the game
# as $pid with its output in $work/out and $work/err; a game still running at the end is killed.
# answer_alert and plays_and_quits take the game through an alert and out by Escape.
source "$(dirname "${BASH_SOURCE[0]}")/../../zo3d/tests/ext/x_probe.sh"
work=$(mktemp -d)
pid=
# A game that has ended already fails the kill: the rest of the clean-up still runs.
cleanup() {
  [[ -z $pid ]] || { kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home
mkdir -p "$HOME"

# Starts the game $1 in the background as $pid, its output in $work/out and $work/err ($2 and $3
# when given).
start_game() {
  # Leaks at exit come with stacks cut short in the system's GL and SDL threads; the unit tests check ours.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$1" >"${2:-$work/out}" 2>"${3:-$work/err}" &
  pid=$!
}

# Whether the alert titled $title is gone.
alert_gone() {
  ! (xwininfo -root -tree || true) | grep -qF "\"$title\""
}

# Waits for the alert titled $1 and answers it; the game must be running still.
answer_alert() {
  title=$1
  wait_for_box "$title"
  # A loaded machine may map the box well before it takes keys: pressed until it goes.
  for _ in $(seq 100); do
    ! ended "$pid" || fail "the game ended at the alert '$title'"
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    poll 1 alert_gone && return 0
  done
  fail "the alert '$title' stays"
}

# The game shows its window, takes Escape and ends by itself with status 0.
plays_and_quits() {
  local wid
  wid=$(search_window --onlyvisible --name '^Plumora Kez Zoziv$')
  xdotool windowfocus --sync "$wid"
  xdotool key Escape
  poll 30 ended "$pid" || fail "still running 30 s after Escape"
  local status=0
  wait "$pid" || status=$?
  pid=
  ((status == 0)) || fail "the game ended with $status"
  ! grep -q 'Error while initializing' "$work/err" || fail "the start failed"
}
