#!/bin/bash
# Starts the real game, on the display xvfb_run.sh made for it, over a data folder it may not
# be able to read: CASE is nodata (the game copied without its data folder) or backslash (a
# resource folder named with a '\'): an alert at start names the folder and the game ends; or
# dotdot (a resource folder with ".." after a link): the game reads its data where the system
# resolves it, and plays.
# usage: game_data_folder.sh CASE GAME
set -euo pipefail
case_name=$1 game=$2

source "$(dirname "$0")/game_run.sh"
unset ZO_RESOURCE_DIR

# The start fails with an alert saying $1, which the game also says on standard error.
start_fails() {
  answer_alert "Error while initializing"
  poll 30 ended "$pid" || fail "still running 30 s after the alert"
  local status=0
  wait "$pid" || status=$?
  pid=
  ((status == 1)) || fail "the game ended with $status"
  expect_eq "$(grep 'initializing' "$work/err")" "Exception while initializing: $1" "the line on stderr"
}

case $case_name in
nodata)
  mkdir "$work/bin"
  cp "$game" "$work/bin/"
  start_game "$work/bin/$(basename "$game")"
  start_fails "The data folder $(realpath "$work/bin")/data is missing"
  ;;
backslash)
  mkdir "$work/a\\b"
  ln -s "$(dirname "$game")/data" "$work/a\\b/data"
  export ZO_RESOURCE_DIR="$work/a\\b"
  start_game "$game"
  start_fails "The game cannot read its data from the resource folder $(realpath "$ZO_RESOURCE_DIR"): a backslash in its path is read as a '/'"
  ;;
dotdot)
  mkdir -p "$work/resources/sub"
  ln -s "$(dirname "$game")/data" "$work/resources/data"
  ln -s "$work/resources/sub" "$work/lnk"
  export ZO_RESOURCE_DIR=$work/lnk/..
  start_game "$game"
  plays_and_quits
  ;;
*)
  fail "unknown case"
  ;;
esac
echo "game_data_folder $case_name: passed"
