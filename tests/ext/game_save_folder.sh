#!/bin/bash
# Starts the real game, on the display xvfb_run.sh made for it, with a save folder
# it may not be able to use: the game plays all the same, and says why once.
# CASE is long-LENGTH (a data home of LENGTH bytes, around the longest the game's
# files fit in), damaged-LENGTH (a damaged best-score file there: at the longest
# no copy of it can be kept) or loop (the data home a loop of symbolic links).
# usage: game_save_folder.sh CASE GAME
set -euo pipefail
case_name=$1 game=$2
length=${case_name#*-}

source "$(dirname "$0")/game_run.sh"

# The longest data home whose folder holds highscores.lua.unreadable.99, and that folder's length.
LONGEST=186
LONGEST_FOLDER=218
off_line() { # the folder's length
  echo "The path of the folder for saved games \"$folder\" is too long: $1 bytes, where the game's files need at most $LONGEST_FOLDER. The game plays without saving."
}

# Sets XDG_DATA_HOME to a folder under $work whose path has $1 bytes, and folder to the save folder in it.
data_home_of_length() {
  local home=$work/h
  while (($1 - ${#home} > 101)); do home+=/$(printf '%0100d' 0); done
  while ((${#home} < $1)); do home+=0; done
  export XDG_DATA_HOME=$home
  folder="$XDG_DATA_HOME/Zarmo/Plumora Kez Zoziv Version"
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

case ${case_name%%-*} in
long)
  data_home_of_length "$length"
  start_game "$game"
  if ((length == LONGEST)); then
    plays_and_quits
    [[ -f $folder/settings.lua ]] || fail "$length: no settings saved"
    ! grep -q 'Saving is off' "$work/err" || fail "$length: saving is off"
  else
    answer_alert "Saving is off"
    plays_and_quits
    expect_eq "$(grep -F "$XDG_DATA_HOME" "$work/err")" "$(off_line $((length + 32)))" "$length: the one line on stderr"
    [[ ! -e $XDG_DATA_HOME ]] || fail "$length: $XDG_DATA_HOME was made"
  fi
  ;;
damaged)
  data_home_of_length "$length"
  mkdir -p "$folder"
  echo damaged >"$folder/highscores.lua"
  if ((length == LONGEST)); then
    # Kept copies fill every name the folder was checked for: the next does not fit, and is not made.
    echo copy 1 >"$folder/highscores.lua.unreadable"
    for n in $(seq 2 99); do echo "copy $n" >"$folder/highscores.lua.unreadable.$n"; done
    start_game "$game"
    answer_alert "Best scores not read"
    grep -q '^Unreadable saved table highscores.lua not kept (it does not decrypt with the save key): ' "$work/err" ||
      fail "$length: no line saying the copy was not kept"
  else
    start_game "$game"
    answer_alert "Saving is off"
  fi
  plays_and_quits
  expect_eq "$(cat "$folder/highscores.lua")" damaged "$length: the damaged file"
  [[ ! -e $folder/highscores.lua.unreadable.100 ]] || fail "$length: a copy past the limit"
  ;;
loop)
  ln -s loop "$work/loop"
  export XDG_DATA_HOME=$work/loop
  start_game "$game"
  answer_alert "Saving is off"
  plays_and_quits
  expect_eq "$(grep -F "$XDG_DATA_HOME" "$work/err")" \
    "Cannot create the folder for saved games \"$XDG_DATA_HOME/Zarmo/Plumora Kez Zoziv Version\": Too many levels of symbolic links. The game plays without saving." \
    "the one line on stderr"
  ;;
*)
  fail "unknown case"
  ;;
esac
echo "game_save_folder $case_name: passed"
