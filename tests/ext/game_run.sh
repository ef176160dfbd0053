# Sourced by the scripts that run the real game on the display xvfb_run.sh made for it:
# a scratch folder $work holding the game's HOME, and start_game, which starts the game
# as $pid with its output in $work/out and $work/err; a game still running at the end is killed.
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
