#!/bin/bash
# sys_window.sh CASE PROBE: drives `PROBE window` with real X input on the
# current display and checks it with X tools (xdotool, xwininfo, xprop,
# ImageMagick). Run through xvfb_run.sh; the full-screen and focus cases need
# its window manager.
set -euo pipefail
source "$(dirname "$0")/x_probe.sh"
case_name=$1
probe=$2
work=$(mktemp -d)
pid=
cleanup() {
  [[ -z $pid ]] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap stopped TERM

start_probe() {
  "$probe" window "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  wait_for_line '^ready$'
}

# The probe's window, once it is mapped (wid).
find_window() {
  wid=$(search_window --name '^coreprobe$')
}

# Ends the probe with SIGTERM, or waits for it to end by itself; returns its status.
finish() {
  end_probe "${1:-}"
  local status=0
  wait "$pid" || status=$?
  pid=
  grep -qE 'X Error|XIO' "$work/err" && fail "X errors"
  return "$status"
}

case $case_name in
window)
  start_probe
  find_window
  expect_eq "$(size_of "$wid")" 1024x819 "80 % of 1280x1024"
  xprop -id "$wid" WM_NORMAL_HINTS | grep -q 'minimum size: 800 by 600' || fail "no minimum size"
  expect_pixel_at_10_10 'srgb(255,0,0)' "frame-thread clear"
  xdotool mousemove --window "$wid" 20 30 click 1
  wait_for_line '^mouse up 20 30$'
  grep -q '^mouse down 20 30$' "$work/out" || fail "no mouse down"
  expect_pixel_at_10_10 'srgb(0,255,0)' "clear after the click"
  grep '^gl ' "$work/out" | grep -q 'Compatibility' || fail "no compatibility context"
  finish
  ;;
keys)
  start_probe
  find_window
  xdotool windowfocus --sync "$wid"
  xdotool key a Down F1 Return Shift_L
  wait_for_line '^key up 0$'
  sleep 0.2
  expect_eq "$(grep '^key down' "$work/out" | tr '\n' ,)" 'key down 1,key down 56,key down 41,key down 0,' "key codes"
  xdotool keydown b
  sleep 0.8
  xdotool keyup b
  wait_for_line '^key up 2$'
  grep -q '^key down 2 repeat$' "$work/out" || fail "no flagged repeat"
  xdotool mousemove --window "$wid" 50 50 click 4
  wait_for_line '^wheel [0-9]'
  xdotool click 5
  wait_for_line '^wheel -[0-9]'
  finish
  ;;
capture)
  start_probe -capture
  find_window
  xdotool windowfocus --sync "$wid"
  wait_for_line '^captured 1$'
  xdotool mousemove_relative -- 10 -5
  wait_for_line 'delta 10 -5$'
  finish
  ;;
resize)
  start_probe
  find_window
  xdotool windowsize "$wid" 900 700
  wait_for_line '^resize 900 700$'
  for i in $(seq 50); do
    xdotool windowsize "$wid" $((820 + i * 4)) $((620 + i * 3))
  done
  wait_for_line '^resize 1020 770$'
  finish
  ;;
fullscreen)
  start_probe
  find_window
  xdotool windowactivate --sync "$wid"
  xdotool key F11
  wait_for_line '^fullscreen 1 ok 1280 1024$'
  sleep 0.3
  expect_eq "$(size_of "$wid")" 1280x1024 "full screen"
  xdotool key F11
  wait_for_line '^fullscreen 0 ok 1024 819$'
  sleep 0.3
  expect_eq "$(size_of "$wid")" 1024x819 "windowed again"
  finish
  ;;
focus)
  start_probe
  find_window
  xdotool windowactivate --sync "$wid"
  wait_for_line '^active 1$'
  xmessage -name other other &
  other_pid=$!
  other=$(search_window --classname '^other$')
  xdotool windowactivate --sync "$other"
  wait_for_line '^active 0$'
  xdotool windowactivate --sync "$wid"
  wait_for_line '^active 1$' 2
  kill "$other_pid"
  finish
  ;;
alert-*)
  # alert-SET-KEY-ANSWER
  IFS=- read -r _ set key answer <<<"$case_name"
  start_probe -alert "$set"
  wait_for_box "Probe alert"
  # A loaded machine may map the box well before it takes keys: press again until it answers.
  for _ in $(seq 60); do
    sleep 0.3
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key "$key"
    grep -q '^alert ' "$work/out" && break
  done
  wait_for_line '^alert '
  grep -q "^alert $answer\$" "$work/out" || fail "wrong answer"
  finish
  ;;
sigterm)
  start_probe
  finish
  grep -q '^terminate$' "$work/out" || fail "no terminate hook"
  ;;
exit-status)
  start_probe -exit-frame 5 -exit-status 1
  status=0
  finish wait || status=$?
  expect_eq "$status" 1 "exit status"
  grep -q '^terminate$' "$work/out" || fail "no terminate hook"
  ;;
gl-1.4)
  MESA_GL_VERSION_OVERRIDE=1.4 start_probe -frames 3
  finish wait
  grep -q '^gl 1\.4' "$work/out" || fail "no 1.4 context"
  ;;
*)
  fail "unknown case"
  ;;
esac
