#!/bin/bash
# Ends the real game while it starts, once it has reached MOMENT, RUNS times, each run on a display
# of its own (xvfb_run.sh). HOW is display (the X server ends) or hup (SIGHUP, a closed session).
# The game never crashes. After the display's end it ends with status 0 and one line on standard
# error saying the display is lost, or, when it could not start, with 1 and one line saying so
# (or, when it never reached the server, that the video cannot start); after SIGHUP it ends by
# itself with 0 and says nothing. The saved settings it found are whole, saved again, or as they were.
# MOMENT, in the order the game reaches them: connected (SDL's first connection), connections (its
# second), gl (the GL library loads), driver (Mesa's driver loads), window (the hidden window is made),
# shown (the window is mapped, before the first frame has drawn into it), focus (the shown window takes
# the focus back from the root window as the server ends: SDL then asks for the keyboard's state).
# usage: game_start_end.sh HOW MOMENT RUNS GAME ZO_CRYPT
set -euo pipefail
how=$1 moment=$2 runs=$3 game=$4 zo_crypt=$5
here=$(dirname "$0")

if [[ $runs != once ]]; then
  for run in $(seq "$runs"); do
    "$here/../../zo3d/tests/ext/xvfb_run.sh" bash "$0" "$how" "$moment" once "$game" "$zo_crypt" ||
      { echo "game_start_end $how-$moment: run $run failed" >&2; exit 1; }
  done
  echo "game_start_end $how-$moment: $runs runs passed"
  exit 0
fi

case_name=$how-$moment
source "$here/game_run.sh"
unset XDG_DATA_HOME
folder="$HOME/.local/share/Zarmo/Plumora Kez Zoziv Version"
mkdir -p "$folder"
printf 'lastScore = 4321\n' >"$work/seed.txt"
timeout 10 "$zo_crypt" enc --key save "$work/seed.txt" "$folder/settings.lua"
cp "$folder/settings.lua" "$work/settings.seed"

sockets() {
  ls -l /proc/"$pid"/fd 2>/dev/null | grep -c 'socket:' || true
}

maps() {
  grep -q "$1" /proc/"$pid"/maps 2>/dev/null
}

reached() {
  case $moment in
  connected) (($(sockets) >= 1)) ;;
  connections) (($(sockets) >= 2)) ;;
  gl) maps libGLX_mesa ;;
  driver) maps '_dri\.so' ;;
  window) (xwininfo -root -tree || true) 2>/dev/null | grep -qF '"Plumora Kez Zoziv"' ;;
  shown | focus) xwininfo -name 'Plumora Kez Zoziv' 2>/dev/null | grep -q IsViewable ;;
  *) fail "unknown moment" ;;
  esac
}

start_game "$game"
poll 60 reached || fail "the game never reached the moment"
if [[ $moment == focus ]]; then
  xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id/ { print $4 }')"
  xdotool windowfocus "$(search_window --name '^Plumora Kez Zoziv$')"
fi
case $how in
display) kill -KILL "$XVFB_PID" ;;
hup) kill -HUP "$pid" ;;
*) fail "unknown way to end the game" ;;
esac
poll 30 ended "$pid" || fail "still running 30 s after the end began"
status=0
wait "$pid" || status=$?
pid=

said=$(cat "$work/err")
case $how-$status in
display-0)
  # Xlib itself may add that a request made by another thread as the loss was met no longer fits its
  # closed buffer (it makes no such request): its own word on the same loss.
  said=$(grep -vxE 'Xlib: request [0-9]+ length [0-9]+ would exceed buffer size\.' <<<"$said" || true)
  [[ $said =~ ^Lost\ the\ display\ :[0-9]+:\ ending$ ]] || fail "not one line about the lost display"
  ;;
display-1)
  [[ $said =~ ^Lost\ the\ display\ :[0-9]+\ before\ the\ game\ could\ start$ ||
    $said == 'ALERT: Error while initializing: Cannot start the video: x11 not available' ]] ||
    fail "not one line saying the game could not start"
  ;;
hup-0) [[ -z $said ]] || fail "the end said something" ;;
*) fail "the game ended with $status" ;;
esac

if ! cmp -s "$folder/settings.lua" "$work/settings.seed"; then
  timeout 10 "$zo_crypt" dec --key save "$folder/settings.lua" "$work/settings.txt" || fail "settings.lua is damaged"
  grep -qxE 'lastScore = [0-9]+' "$work/settings.txt" || fail "the saved settings hold no last score"
fi
echo "game_start_end $case_name: status $status${said:+: $said}"
