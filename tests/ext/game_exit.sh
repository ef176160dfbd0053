#!/bin/bash
# Ends the real game, on the display xvfb_run.sh made for it, once its settings
# can no longer be saved. CASE is HOW-SPOIL: HOW is term or int (one SIGTERM or
# SIGINT: the game ends by itself, the failure is one line on standard error and
# no alert waits for a click), escape or close (the player quits by Escape or by
# the window manager's Alt+F4: the alert saying the settings were not saved shows);
# SPOIL is gone (the save folder deleted), fifo (settings.lua a named pipe) or
# full (settings.lua on a full disk).
# usage: game_exit.sh CASE GAME
set -euo pipefail
case_name=$1 game=$2
how=${case_name%%-*} spoil=${case_name#*-}

source "$(dirname "$0")/game_run.sh"
unset XDG_DATA_HOME
folder="$HOME/.local/share/Zarmo/Plumora Kez Zoziv Version"

start_game "$game"
# The window is shown once the game has started up.
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Plumora Kez Zoziv$' | head -n 1) ||
  fail "no window named Plumora Kez Zoziv"

case $spoil in
gone) rm -rf "$folder" ;;
fifo) mkfifo "$folder/settings.lua" ;;
full) ln -s /dev/full "$folder/settings.lua" ;;
*) fail "unknown way to spoil the save" ;;
esac

case $how in
term | int)
  kill -"${how^^}" "$pid"
  poll 20 ended "$pid" || fail "still running 20 s after SIG${how^^}"
  status=0
  wait "$pid" || status=$?
  pid=
  ((status == 0)) || fail "the game ended with $status"
  [[ $(cat "$work/out" "$work/err" | grep -c 'settings\.lua') == 1 ]] || fail "not one line about the failed save"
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
*)
  fail "unknown way to end the game"
  ;;
esac
echo "game_exit $case_name: passed"
