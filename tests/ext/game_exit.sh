#!/bin/bash
# Ends the real game, on the display xvfb_run.sh made for it. CASE is HOW-SPOIL:
# HOW is term, int or hup (one SIGTERM, SIGINT or SIGHUP: the game ends by itself,
# a failed save is one line on standard error and no alert waits for a click), repeat
# (SIGTERM, then signals again and again until the game is gone: it ends as by one),
# escape or close (the player quits by Escape or by the window manager's Alt+F4:
# the alert saying the settings were not saved shows), display (the X server ends in the level, or while an alert is
# up: the game ends by itself as by a signal, saying so on standard error),
# escapeterm (Escape while another program holds the best scores' lock, then
# SIGTERM while the exit waits for it: the wait ends, the score is not saved), or
# second (without a window manager a second game takes the focus and quits: a
# click brings the first back, and Escape ends it);
# SPOIL is gone (the save folder deleted), fifo (settings.lua a named pipe), full
# (settings.lua on a full disk), kept (nothing: the settings are saved), damaged
# (highscores.lua does not decrypt: an alert says so at start) or locked (Level 1
# without its pig, won at once, while another program holds highscores.lua.lock).
# usage: game_exit.sh CASE GAME ZO_CRYPT (the display case ends the server XVFB_PID names)
set -euo pipefail
case_name=$1 game=$2 zo_crypt=$3
how=${case_name%%-*} spoil=${case_name#*-}

source "$(dirname "$0")/game_run.sh"
# Besides the game: a second game, a helper holding the lock.
second=
holder=
trap 'for p in $second $holder; do kill -KILL "$p" 2>/dev/null || true; done; cleanup' EXIT
unset XDG_DATA_HOME
folder="$HOME/.local/share/Zarmo/Plumora Kez Zoziv Version"

# Whether process $1 runs frames: its frame thread is up only while they run.
runs_frames() {
  grep -qx frames /proc/"$1"/task/*/comm 2>/dev/null
}

# Whether process $1 is paused: no frame runs, and it is still there after that was seen (an ended
# process runs none either).
paused() {
  ! runs_frames "$1" && ! ended "$1"
}

# Whether the game's exit waits for the best scores' lock: no frame runs, the lock file is open.
exit_waits() {
  ! runs_frames "$pid" && ls -l /proc/"$pid"/fd 2>/dev/null | grep -q 'highscores\.lua\.lock$'
}

# Whether process $1 has taken the SIGTERM sent to it: no longer pending while it lives, or it has
# ended (this shell reaps it at once, and its status file goes with it).
took_sigterm() {
  local pending
  pending=$(awk '/^ShdPnd:/ { print $2 }' /proc/"$1"/status 2>/dev/null) || return 0
  (((16#$pending & (1 << 14)) == 0))
}

# Waits for the game to end by itself after $1, with status 0 (an abort is not).
expect_end() {
  poll 20 ended "$pid" || fail "still running 20 s after $1"
  local status=0
  wait "$pid" || status=$?
  pid=
  ((status == 0)) || fail "the game ended with $status after $1"
}

# The settings the game saved at its end, with the last score.
expect_saved() {
  timeout 10 "$zo_crypt" dec --key save "$folder/settings.lua" "$work/settings.txt" || fail "settings.lua not saved"
  grep -q 'lastScore' "$work/settings.txt" || fail "the saved settings hold no last score"
}

# What the game finds at start.
case $spoil in
damaged)
  mkdir -p "$folder"
  printf 'not a saved table' >"$folder/highscores.lua"
  ;;
locked)
  mkdir -p "$folder" "$work/resources"
  cp -r "$(dirname "$game")/data" "$work/resources/"
  level=$work/resources/data/levels/Level1.lua
  timeout 10 "$zo_crypt" dec --key script "$level" "$work/level.lua"
  grep -v 'definition = "PIG"' "$work/level.lua" >"$work/pigless.lua"
  timeout 10 "$zo_crypt" enc --key script "$work/pigless.lua" "$level"
  export ZO_RESOURCE_DIR=$work/resources
  python3 "$(dirname "$0")/lock_watch.py" "$folder/highscores.lua.lock" >"$work/lock" &
  holder=$!
  poll 30 grep -sqx held "$work/lock" || fail "the lock was not taken"
  ;;
esac

start_game "$game"
# The window is shown once the game has started up; an alert at start comes first.
if [[ $spoil != damaged ]]; then
  wid=$(search_window --onlyvisible --name '^Plumora Kez Zoziv$')
fi

case $spoil in
gone) rm -rf "$folder" ;;
fifo) mkfifo "$folder/settings.lua" ;;
full) ln -s /dev/full "$folder/settings.lua" ;;
kept | damaged | locked) ;;
*) fail "unknown way to spoil the save" ;;
esac

case $how in
term | int | hup)
  kill -"${how^^}" "$pid"
  poll 20 ended "$pid" || fail "still running 20 s after SIG${how^^}"
  status=0
  wait "$pid" || status=$?
  pid=
  ((status == 0)) || fail "the game ended with $status"
  if [[ $spoil == kept ]]; then
    expect_saved
  else
    [[ $(cat "$work/out" "$work/err" | grep -c 'settings\.lua') == 1 ]] || fail "not one line about the failed save"
  fi
  ;;
repeat)
  poll 30 runs_frames "$pid" || fail "the level does not run"
  python3 "$(dirname "$0")/signal_repeat.py" "$pid" || fail "the signals could not be sent"
  expect_end "SIGTERM and the signals after it"
  expect_saved
  ;;
escape | close)
  if [[ $how == escape ]]; then
    xdotool windowfocus --sync "$wid"
    xdotool key Escape
  else
    xdotool windowactivate --sync "$wid"
    xdotool key alt+F4
  fi
  wait_for_box 'Settings not saved'
  ! ended "$pid" || fail "the game ended without the alert"
  # The box draws its text itself, unread by X tools: the game says the same failure on standard error.
  case $spoil in
  gone) said="Failed to open $folder/settings.lua for writing: No such file or directory" ;;
  fifo) said="Failed to open $folder/settings.lua for writing: No such device or address" ;;
  full) said="Failed to write 16 bytes to $folder/settings.lua: No space left on device" ;;
  esac
  expect_eq "$(grep -F settings.lua "$work/err" || true)" "$said" "the failed save the alert tells"
  ;;
display)
  if [[ $spoil == damaged ]]; then
    wait_for_box 'Best scores not read'
  else
    poll 30 runs_frames "$pid" || fail "the level does not run"
  fi
  # Ended by SIGTERM, the server removes its socket; killed, it would leave it in /tmp.
  kill -TERM "$XVFB_PID"
  expect_end "the X server's end"
  [[ $(grep -ci 'lost the display' "$work/err") == 1 ]] || fail "not one line about the lost display"
  expect_saved
  ;;
escapeterm)
  # The won level's best score waits for the lock: every frame tries it.
  poll 60 grep -sqx opened "$work/lock" || fail "the won level never tried to save its best score"
  xdotool windowfocus --sync "$wid"
  xdotool key Escape
  poll 30 exit_waits || fail "the exit did not wait for the lock"
  kill -TERM "$pid"
  poll 20 took_sigterm "$pid" || fail "SIGTERM still pending after 20 s"
  # Freed now, the lock would still take the score if the wait went on.
  kill "$holder"
  wait "$holder" || true
  holder=
  expect_end SIGTERM
  [[ ! -e $folder/highscores.lua ]] || fail "the exit went on waiting after SIGTERM and saved the best score"
  [[ $(grep -c 'highscores\.lua' "$work/err") == 1 ]] || fail "not one line about the best score not saved"
  ;;
second)
  poll 30 runs_frames "$pid" || fail "the level does not run"
  first=$pid
  start_game "$game" "$work/out2" "$work/err2"
  second=$pid pid=$first
  poll 60 eval '(($(xdotool search --onlyvisible --name "^Plumora Kez Zoziv$" | wc -l) == 2))' ||
    fail "no second window"
  poll 30 paused "$pid" || fail "the first game does not pause for the second"
  # The second game has the focus: Escape ends it.
  xdotool key Escape
  poll 20 ended "$second" || fail "the second game still runs 20 s after Escape"
  wait "$second" || fail "the second game ended with $?"
  second=
  xdotool mousemove 640 200 click 1
  poll 30 runs_frames "$pid" || fail "a click does not bring the first game back"
  xdotool key Escape
  expect_end Escape
  expect_saved
  ;;
*)
  fail "unknown way to end the game"
  ;;
esac
echo "game_exit $case_name: passed"
