#!/bin/bash
# shell_x.sh CASE PROBE: runs the shell's probe game (zo-shellprobe) under real
# X input on the current display and checks it with X tools (xdotool,
# xwininfo, xprop, ImageMagick). Run through xvfb_run.sh; the full-screen and
# focus cases need its window manager.
set -euo pipefail
source "$(dirname "$0")/x_probe.sh"
case_name=$1
probe=$2
work=$(mktemp -d)
export HOME=$work/home
unset XDG_DATA_HOME
# Standard error holds the probe's warnings alone.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0
mkdir -p "$HOME"
pid=
# A command the probe starts under (setpriv, say); none unless a case sets one.
launcher=()
cleanup() {
  [[ -z $pid ]] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap stopped TERM

start_probe() {
  "${launcher[@]}" "$probe" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
}

# The probe's window once it is mapped (wid).
find_window() {
  wid=$(search_window --onlyvisible --name '^zo-shellprobe$')
}

frames() {
  grep -c '^frame [0-9]* frame$' "$work/out" || true
}

# Fails unless frames keep coming: three more within 60 s.
expect_frames_run() {
  poll 60 has_lines '^frame [0-9]* frame$' $(($(frames) + 3)) || fail "frames do not run ($1)"
}

# Ends the probe with SIGTERM, or waits for it to end by itself; sets status.
finish() {
  end_probe "${1:-}"
  status=0
  wait "$pid" || status=$?
  pid=
  ! grep -qE 'X Error|XIO' "$work/err" || fail "X errors"
  return 0
}

# Line number of the first line matching the extended regex (0: none).
line_of() {
  grep -nE "$1" "$work/out" | head -n 1 | cut -d: -f1 || echo 0
}

expect_before() {
  local a b
  a=$(line_of "$1")
  b=$(line_of "$2")
  [[ -n $a && -n $b && $a -gt 0 && $b -gt 0 && $a -lt $b ]] || fail "'$1' not before '$2'"
}

folder="$HOME/.local/share/Zarmo/Plumora Kez Zoziv Version"

# Sets XDG_DATA_HOME to $1 below a regular file: no folder can be made there, whoever asks.
data_home_below_a_file() {
  : >"$work/in-the-way"
  export XDG_DATA_HOME=$work/in-the-way$1
}

# Whether no window on the display is titled like the extended regex $1.
no_window_titled() {
  local tree
  # A window that goes while the tree is read fails the query: that is no answer yet.
  tree=$(xwininfo -root -tree 2>/dev/null) || return 1
  ! grep -qE "\"($1)\"" <<<"$tree"
}

# Whether window $1, with the frame a window manager draws round it, lies whole on the screen;
# sets placed to what was seen.
whole_on_screen() {
  local x y w h extents left right top bottom sw sh
  read -r _ _ sw sh < <(geometry_of -root)
  read -r x y w h < <(geometry_of -id "$1")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
  placed="${w}x${h}+${x}+${y} in a frame of $left,$right,$top,$bottom on ${sw}x${sh}"
  ((x - left >= 0 && y - top >= 0 && x + w + right <= sw && y + h + bottom <= sh))
}

# Whether the screen shows the button of the box at $x,$y of $w x $h: sets face to the pixels of its
# face, in the colour of SDL's box; the screen in $work/screen.png, the box in $work/box.png.
button_shown() {
  /usr/bin/import -window root "$work/screen.png"
  /usr/bin/convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/box.png"
  face=$(/usr/bin/convert "$work/box.png" -fill black +opaque 'srgb(105,102,99)' -fill white -opaque 'srgb(105,102,99)' \
    -format '%[fx:round(mean*w*h)]' info:)
  ((face > 500))
}

# Fails unless window $1 lies whole on the screen within 10 s (the window manager may still place it).
expect_whole_on_screen() {
  poll 10 whole_on_screen "$1" || fail "$2: not whole on the screen: $placed"
}

case $case_name in
window)
  start_probe -windowed
  find_window
  expect_eq "$(size_of "$wid")" 1024x819 "80 % of 1280x1024"
  xprop -id "$wid" WM_NORMAL_HINTS | grep -q 'minimum size: 800 by 600' || fail "no minimum size"
  xdotool windowfocus --sync "$wid"
  wait_for_line '^frame 3 frame$'
  grep -qx 'platform 7' "$work/out" || fail "not the OpenGL 2.0 back end"
  expect_before '^mouseMove -?[0-9]+ -?[0-9]+ frame$' '^frame 1 frame$'
  expect_before '^activate 1 main$' '^activateAudio 1 main$'
  expect_before '^activateAudio 1 main$' '^frame 1 frame$'
  expect_eq "$(stat -c %a "$folder")" 755 "per-user folder"
  expect_pixel_at_10_10 'srgb(32,64,192)' "first colour"
  xdotool mousemove --window "$wid" 100 50 click 1
  wait_for_line '^keyUp 57 frame$'
  expect_before '^mouseMove 100 50 frame$' '^keyDown 57 frame$'
  expect_pixel_at_10_10 'srgb(192,32,64)' "colour after the click"
  finish
  expect_eq "$status" 0 "exit status"
  ;;
keys)
  start_probe -windowed
  find_window
  xdotool windowfocus --sync "$wid"
  wait_for_line '^frame 1 frame$'
  xdotool key a Down Up
  wait_for_line '^keyUp 55 frame$'
  expect_eq "$(grep -E '^key(Down|Up)' "$work/out" | tr '\n' ,)" \
    'keyDown 1 frame,keyUp 1 frame,keyDown 55 frame,keyUp 55 frame,' "key calls"
  xdotool mousemove --window "$wid" 50 50 click 4
  wait_for_line '^mouseWheel 1 frame$'
  xdotool click 5
  wait_for_line '^mouseWheel -1 frame$'
  finish
  ;;
resize)
  start_probe -windowed
  find_window
  xdotool windowfocus --sync "$wid"
  wait_for_line '^frame 1 frame$'
  xdotool windowsize "$wid" 900 700
  wait_for_line '^update 0 1 main$'
  expect_before '^resolutionChanged main$' '^update 0 1 main$'
  expect_eq "$(size_of "$wid")" 900x700 "resized"
  expect_frames_run "after the resize"
  finish
  ;;
frames)
  ZO_FRAME_HZ=60 start_probe -windowed
  find_window
  xdotool windowfocus --sync "$wid"
  wait_for_line '^frame 10 frame$'
  # Frames keep coming: a busy machine makes them late, only a stall stops them.
  start=$(date +%s%N)
  before=$(frames)
  poll 60 has_lines '^frame [0-9]* frame$' $((before + 120)) ||
    fail "frames stopped: $(($(frames) - before)) of 120 within 60 s"
  count=$(($(frames) - before))
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  # Never faster than 60 a second, against the time that passed (a frame's slack at either end).
  most=$((elapsed_ms * 60 / 1000 + 2))
  ((count <= most)) || fail "$count frames in $elapsed_ms ms (at most $most)"
  finish
  ;;
renderer5)
  start_probe -windowed -renderer 5
  wait_for_box "Error while initializing"
  # A loaded machine may map the box well before it takes keys: press until the probe ends.
  for _ in $(seq 60); do
    sleep 0.3
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    kill -0 "$pid" 2>/dev/null || break
  done
  finish wait
  expect_eq "$status" 1 "exit status"
  expected=$'Exception while initializing: OpenGL ES 2.0 renderer not supported! Reason:\nNot supported\n\n'
  expect_eq "$(sed -n '/^Exception while initializing/,+3p' "$work/out" | od -c)" "$(printf '%s\n' "$expected" | od -c)" \
    "start-up failure text"
  ! grep -q '^platform' "$work/out" || fail "a context was made"
  ;;
gl-1.5)
  MESA_GL_VERSION_OVERRIDE=1.5 start_probe -windowed -answer-alerts -frames 5
  finish wait
  expect_eq "$status" 0 "exit status"
  grep -qx 'platform 6' "$work/out" || fail "not the fixed-function back end"
  ! grep -q '^alert' "$work/out" || fail "an alert although a renderer worked"
  grep -qx 'frame 5 frame' "$work/out" || fail "no frames"
  ;;
folder-file | home-file)
  # A file in the way, the save folder itself or the data home: said once, naming it, then play goes on.
  in_the_way=$folder
  if [[ $case_name == home-file ]]; then
    export XDG_DATA_HOME=$work/data-home
    in_the_way=$XDG_DATA_HOME
    folder="$XDG_DATA_HOME/Zarmo/Plumora Kez Zoziv Version"
  fi
  mkdir -p "$(dirname "$in_the_way")"
  echo x >"$in_the_way"
  start_probe -windowed -answer-alerts -quit-frame 5
  finish wait
  expect_eq "$status" 0 "exit status"
  alerts=$(grep '^alert' "$work/out")
  expect_eq "$alerts" \
    "alert Saving is off|Cannot create the folder for saved games \"$folder\": \"$in_the_way\" is a file, not a folder. The game plays without saving." \
    "the one dialog"
  expect_eq "$(grep -F "${XDG_DATA_HOME:-$HOME}" "$work/err")" "${alerts#alert Saving is off|}" "the one line on standard error"
  grep -qx 'frame 5 frame' "$work/out" || fail "no fifth frame"
  ;;
folder-readonly)
  # Nothing in the way, the folder just cannot be made: said once with the cause, then play goes on.
  # The data home's folder has no write bits, and root's right to write past them is dropped.
  mkdir -m 555 "$work/read-only"
  export XDG_DATA_HOME=$work/read-only/data
  ((EUID != 0)) || launcher=(setpriv --bounding-set=-dac_override)
  start_probe -windowed -answer-alerts -quit-frame 5
  finish wait
  expect_eq "$status" 0 "exit status"
  alerts=$(grep '^alert' "$work/out")
  expect_eq "$alerts" \
    "alert Saving is off|Cannot create the folder for saved games \"$XDG_DATA_HOME/Zarmo/Plumora Kez Zoziv Version\": Permission denied. The game plays without saving." \
    "the one dialog"
  expect_eq "$(grep -F "${XDG_DATA_HOME:-$HOME}" "$work/err")" "${alerts#alert Saving is off|}" "the one line on standard error"
  [[ ! -e $XDG_DATA_HOME ]] || fail "$XDG_DATA_HOME was made"
  grep -qx 'frame 5 frame' "$work/out" || fail "no fifth frame"
  ;;
throw-frame | other)
  if [[ $case_name == other ]]; then
    start_probe -windowed -answer-alerts -throw-frame 5 -other
  else
    start_probe -windowed -answer-alerts -throw-frame 5
  fi
  finish wait
  expect_eq "$status" 1 "exit status"
  ! grep -q '^frame 6' "$work/out" || fail "a frame after the failure"
  if [[ $case_name == other ]]; then
    grep -qx 'Unknown exception from game!' "$work/out" || fail "no unknown-exception line"
    ! grep -q '^alert' "$work/out" || fail "an alert for another exception"
  else
    grep -qx 'Exception from game: thrown at frame 5' "$work/out" || fail "no exception line"
    grep -qx 'alert Error!|thrown at frame 5' "$work/out" || fail "no alert"
  fi
  grep -qx 'deleteApp main' "$work/out" || fail "no teardown"
  ;;
throw-activate)
  start_probe -windowed -answer-alerts -throw-activate
  finish wait
  expect_eq "$status" 1 "exit status"
  grep -qx 'alert Error!|thrown from activate' "$work/out" || fail "no alert"
  ! grep -q '^frame ' "$work/out" || fail "frames after a failed activation"
  ;;
quit)
  start_probe -windowed -quit-frame 5
  finish wait
  expect_eq "$status" 0 "exit status"
  grep -qx 'frame 5 frame' "$work/out" || fail "no fifth frame"
  grep -qx 'applicationWillTerminate' "$work/out" || fail "no terminate"
  ;;
sigterm)
  start_probe -windowed
  find_window
  xdotool windowfocus --sync "$wid"
  wait_for_line '^frame 1 frame$'
  finish
  expect_eq "$status" 0 "exit status"
  expect_before '^applicationWillTerminate$' '^deleteApp main$'
  ;;
small-window)
  # Run on an 800x600 screen: the window lies whole on it at start and after full screen.
  start_probe -windowed
  find_window
  xdotool windowfocus --sync "$wid"
  wait_for_line '^frame 1 frame$'
  expect_whole_on_screen "$wid" "at start"
  windowed=$(size_of "$wid")
  xdotool key alt+Return
  for _ in $(seq 100); do [[ $(size_of "$wid") == 800x600 ]] && break; sleep 0.05; done
  expect_eq "$(size_of "$wid")" 800x600 "full screen"
  xdotool key alt+Return
  for _ in $(seq 100); do [[ $(size_of "$wid") == "$windowed" ]] && break; sleep 0.05; done
  expect_eq "$(size_of "$wid")" "$windowed" "windowed again"
  expect_whole_on_screen "$wid" "windowed again"
  finish
  ;;
small-alert)
  # Run on an 800x600 screen: a long text wraps, and the box with its button and text lies whole on it.
  data_home_below_a_file /a-rather-long-folder-name/that-holds/the-saved-games/of-every-player
  start_probe -windowed
  wait_for_box "Saving is off"
  expect_whole_on_screen "$box" "alert"
  read -r x y w h < <(geometry_of -id "$box")
  # A busy machine draws the box well after it maps it.
  poll 30 button_shown || true
  [[ -z ${ZO_ARTIFACTS_DIR:-} ]] || { mkdir -p "$ZO_ARTIFACTS_DIR"; cp "$work/screen.png" "$ZO_ARTIFACTS_DIR/alert-800x600.png"; }
  ((face > 500)) || fail "no button on the screen ($face pixels)"
  # The text, in the colour of SDL's box, as the screen shows it.
  read -r tw th tx ty < <(/usr/bin/convert "$work/box.png" -fill black +opaque 'srgb(209,207,205)' -trim -format '%@\n' info: |
    tr 'x+' '  ')
  ((tx + tw < w - 4 && ty + th < h - 4 && th > 30)) || fail "text ${tw}x${th}+${tx}+${ty} not inside the ${w}x${h} box"
  finish
  expect_eq "$status" 143 "exit status"
  ;;
alert-at-start | alert-in-frame)
  # An alert before the window shows, and one over the window: centred across the screen either way.
  if [[ $case_name == alert-at-start ]]; then
    data_home_below_a_file /zo-shell-x
    start_probe -windowed
    wait_for_box "Saving is off"
  else
    start_probe -windowed -throw-frame 3
    wait_for_box "Error!"
  fi
  expect_whole_on_screen "$box" "alert"
  read -r _ _ sw _ < <(geometry_of -root)
  read -r x _ w _ < <(geometry_of -id "$box")
  ((2 * x + w - sw <= 4 && sw - 2 * x - w <= 4)) || fail "alert ${w} wide at x=$x, not centred across $sw"
  finish
  expect_eq "$status" 143 "exit status"
  ;;
throw-script)
  start_probe -windowed -answer-alerts -throw-frame 5 -script
  finish wait
  expect_eq "$status" 1 "exit status"
  expect_eq "$(sed -n '/^alert /,+1p' "$work/out")" $'alert Error!|probe.lua:3: attempt to call a nil value\napplicationWillTerminate' \
    "the alert without the call stack"
  grep -A1 -x 'Exception from game: probe.lua:3: attempt to call a nil value' "$work/out" | grep -qx 'Call stack:' ||
    fail "no call stack on the output"
  ;;
alert-sigterm-saving | alert-sigterm-error | alert-sigkill-saving)
  # SIGTERM (or SIGKILL) while an alert is up: the probe, the box and its helper process all go.
  if [[ $case_name == *-error ]]; then
    start_probe -windowed -throw-frame 3
    title="Error!"
  else
    data_home_below_a_file /zo-shell-x
    start_probe -windowed
    title="Saving is off"
  fi
  wait_for_box "$title"
  helpers=$(pgrep -P "$pid" || true)
  signal=TERM
  [[ $case_name != alert-sigkill-* ]] || signal=KILL
  kill -"$signal" "$pid"
  poll 10 ended "$pid" || fail "the probe outlived SIG$signal by 10 s"
  status=0
  wait "$pid" || status=$?
  pid=
  [[ $signal == KILL ]] || expect_eq "$status" 143 "exit status"
  for helper in $helpers; do
    poll 10 ended "$helper" || fail "the alert's helper process $helper outlived the probe by 10 s"
  done
  poll 10 no_window_titled "zo-shellprobe|$title" || fail "a window outlived the probe by 10 s"
  ;;
fullscreen)
  start_probe -windowed
  find_window
  xdotool windowactivate --sync "$wid"
  wait_for_line '^frame 1 frame$'
  xdotool key alt+Return
  for _ in $(seq 100); do [[ $(size_of "$wid") == 1280x1024 ]] && break; sleep 0.05; done
  expect_eq "$(size_of "$wid")" 1280x1024 "full screen"
  expect_frames_run "in full screen"
  xdotool key alt+Return
  for _ in $(seq 100); do [[ $(size_of "$wid") == 1024x819 ]] && break; sleep 0.05; done
  expect_eq "$(size_of "$wid")" 1024x819 "windowed again"
  expect_frames_run "windowed again"
  ! grep -qE '^key(Down|Up) 0 ' "$work/out" || fail "Alt+Return reached the game"
  finish
  ;;
set-fullscreen)
  start_probe -windowed -fullscreen-frame 60
  find_window
  xdotool windowactivate --sync "$wid"
  wait_for_line '^frame 120 frame$'
  # The driver's own threads come and go (Mesa adds compiler threads when it needs them): count the frame threads.
  expect_eq "$(cat /proc/"$pid"/task/*/comm 2>/dev/null | grep -cx frames)" 1 "frame threads after two full-screen requests"
  expect_eq "$(size_of "$wid")" 1280x1024 "full screen"
  finish
  ;;
focus)
  start_probe -windowed
  find_window
  xdotool windowactivate --sync "$wid"
  wait_for_line '^activate 1 main$'
  xmessage -name other other &
  other_pid=$!
  other=$(search_window --classname '^other$')
  xdotool windowactivate --sync "$other"
  wait_for_line '^activate 0 main$'
  xdotool windowactivate --sync "$wid"
  wait_for_line '^activate 1 main$' 2
  expect_frames_run "focus back"
  kill "$other_pid"
  finish
  ;;
*)
  fail "unknown case"
  ;;
esac
