#!/bin/bash
# Starts the real game, on the display xvfb_run.sh made for it, with a save folder
# it may not be able to use: the game plays all the same, and says why once.
# CASE is long-LENGTH (a data home of LENGTH bytes, around the longest the game's
# files fit in), damaged-LENGTH (a damaged best-score file there: at the longest
# no copy of it can be kept), loop (the data home a loop of symbolic links),
# backslash (a '\' in a folder's name) or dotdot (a ".." after a link): the game saves
# where the system resolves the data home, or longlink (a short link to a data home
# whose path passes the limit): saving is off for the path the link leads to.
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

# The settings were saved at the end where the system resolves the data home, and nowhere else.
saved_where_resolved() {
  ! grep -qE 'Saving is off|Settings not saved' "$work/err" || fail "not saved"
  expect_eq "$(find "$work" -name settings.lua)" \
    "$(realpath "$XDG_DATA_HOME")/Zarmo/Plumora Kez Zoziv Version/settings.lua" "the settings saved"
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
backslash)
  export XDG_DATA_HOME="$work/a\b"
  start_game "$game"
  plays_and_quits
  saved_where_resolved
  [[ ! -e $work/a ]] || fail "$work/a was made"
  ;;
dotdot)
  mkdir -p "$work/other/sub"
  ln -s "$work/other/sub" "$work/lnk"
  export XDG_DATA_HOME=$work/lnk/../data
  start_game "$game"
  plays_and_quits
  saved_where_resolved
  [[ ! -e $work/data ]] || fail "$work/data was made"
  ;;
longlink)
  # A data home one byte too long, reached through a short link.
  data_home_of_length $((LONGEST + 1))
  mkdir -p "$XDG_DATA_HOME"
  folder="$(realpath "$XDG_DATA_HOME")/Zarmo/Plumora Kez Zoziv Version"
  ln -s "$XDG_DATA_HOME" "$work/lnk"
  export XDG_DATA_HOME=$work/lnk
  start_game "$game"
  poll 30 grep -qF "$folder" "$work/err" || fail "nothing said about $folder"
  answer_alert "Saving is off"
  plays_and_quits
  expect_eq "$(grep -F "$folder" "$work/err")" "$(off_line ${#folder})" "the one line on stderr"
  expect_eq "$(find "$work" -name settings.lua)" "" "settings saved"
  ;;
*)
  fail "unknown case"
  ;;
esac
echo "game_save_folder $case_name: passed"
