#!/bin/bash
# xvfb_run.sh [--wm] [--screen WxH] COMMAND [ARGS...]
# Runs COMMAND on an X display of its own (1280x1024x24 unless --screen says
# otherwise, Mesa's software renderer), with the openbox window manager when
# --wm is given, and ends both
# by pid afterwards. Xvfb picks a free display itself, so parallel runs never
# race for one. COMMAND finds the server's pid in XVFB_PID, to end it itself.
# Exits with COMMAND's status.
set -euo pipefail

wm=0
screen=1280x1024
while [[ ${1:-} == --* ]]; do
  case $1 in
  --wm) wm=1; shift ;;
  --screen) screen=$2; shift 2 ;;
  *) echo "xvfb_run: unknown option $1" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
xvfb=
openbox=
cleanup() {
  # COMMAND may have ended the window manager or the server already.
  [[ -z $openbox ]] || { kill "$openbox" 2>/dev/null || true; wait "$openbox" 2>/dev/null || true; }
  [[ -z $xvfb ]] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb may take several seconds to start on a loaded machine. It listens on the abstract socket
# alone, which X clients try first: a server that a test kills leaves no socket file in /tmp.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -nolisten unix -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 600); do
  [[ -s $work/display ]] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "xvfb_run: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s $work/display ]] || { echo "xvfb_run: Xvfb reported no display" >&2; exit 1; }

export DISPLAY=:$(head -n 1 "$work/display") XVFB_PID=$xvfb
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null

if ((wm)); then
  # Its own log goes to the cache folder: this run's, not the user's.
  XDG_CACHE_HOME=$work/cache openbox --sm-disable >"$work/openbox.log" 2>&1 &
  openbox=$!
  # The window manager is up once it lists window activation among what it
  # supports; a loaded machine may take a while.
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && break
    kill -0 "$openbox" 2>/dev/null || { cat "$work/openbox.log" >&2; echo "xvfb_run: openbox ended" >&2; exit 1; }
    sleep 0.1
  done
  xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW ||
    { echo "xvfb_run: openbox did not come up" >&2; exit 1; }
fi

status=0
"$@" || status=$?
exit "$status"
