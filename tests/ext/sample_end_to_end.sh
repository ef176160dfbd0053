#!/bin/bash
# Plays the real game on the display xvfb_run.sh --wm made for it: the first
# picture shows Level 1, a bird flung with the mouse changes the tower, Escape
# ends the game with exit 0 and the settings it saves hold a score.
# usage: sample_end_to_end.sh GAME RESOURCE_DIR ZO_CRYPT ARTIFACTS
# (RESOURCE_DIR holds the data folder; ARTIFACTS keeps the pictures of a failed run)
set -euo pipefail
game=$1 resources=$2 zo_crypt=$3 artifacts=$4

# Its window search; the fail below, which keeps the pictures, stands in for the probe's.
source "$(dirname "$0")/../../zo3d/tests/ext/x_probe.sh"
work=$(mktemp -d)
pid=
fail() {
  echo "end-to-end: $*" >&2
  mkdir -p "$artifacts"
  cp "$work"/*.png "$work/game.log" "$artifacts/" 2>/dev/null || true
  echo "end-to-end: pictures and the game's output kept in $artifacts" >&2
  exit 1
}
# A game that has ended already fails the kill: the rest of the clean-up still runs.
cleanup() {
  [[ -z $pid ]] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home ZO_RESOURCE_DIR=$resources
unset XDG_DATA_HOME
mkdir -p "$HOME"

# field FILE KEY: KEY of a saved table text, run in a fresh table as the game reads it.
field() {
  timeout 10 lua5.1 - "$1" "$2" <<'LUA'
local path, key = ...
local t = {}
local chunk = assert(loadfile(path))
setfenv(chunk, t)
chunk()
print(t[key])
LUA
}
decrypt() { timeout 10 "$zo_crypt" dec --key "$1" "$2" "$3"; }

# Where the waiting bird, the camera and the tower are, from Level 1's own data:
# the bird's place P and the blocks in physics units, the camera's left and
# bottom in drawing units (the view is 1024 units high at scale 1); and its
# theme's sky and ground colours.
decrypt script "$resources/data/levels/Level1.lua" "$work/level1.lua"
decrypt script "$resources/data/scripts/themes.lua" "$work/themes.lua"
{
  read -r bird_x bird_y left top tower_left tower_right tower_top
  read -r sky_colour
  read -r ground_colour
} < <(timeout 10 lua5.1 - "$work/level1.lua" "$work/themes.lua" <<'LUA'
local levelPath, themesPath = ...
local level, themes = {}, {}
local chunk = assert(loadfile(levelPath))
setfenv(chunk, level)
chunk()
chunk = assert(loadfile(themesPath))
setfenv(chunk, themes)
chunk()
local l, r, t = math.huge, -math.huge, 0
for _, object in pairs(level.world) do
  if not object.definition:find("^DECO") then
    l, r, t = math.min(l, object.x - 2), math.max(r, object.x + 2), math.min(t, object.y - 1)
  end
end
print(level.slingshot.x, level.slingshot.y, level.camera.x, level.camera.bottom - 1024, l, r, t)
local theme = themes[level.theme]
for _, colour in ipairs({theme.skyColor, theme.groundColor}) do
  print(colour.r, colour.g, colour.b)
end
LUA
)
# Leaks at exit come with stacks cut short in the system's GL and SDL threads,
# which no suppression by library can name; the unit tests check ours.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$game" >"$work/game.log" 2>&1 &
pid=$!
search_window --name '^Plumora Kez Zoziv$' >/dev/null
# A loaded machine may take a while to start (the sanitizers slow it down): wait
# until the screen is no longer uniform, then give the level 2 s.
deviation=0
for _ in $(seq 60); do
  sleep 1
  timeout 20 /usr/bin/import -window root "$work/start.png" || fail "no screenshot"
  deviation=$(convert "$work/start.png" -format '%[fx:standard_deviation]' info:)
  awk "BEGIN { exit !($deviation > 0.05) }" && break
done
awk "BEGIN { exit !($deviation > 0.05) }" || fail "the screen stays uniform (deviation $deviation)"
sleep 2
timeout 20 /usr/bin/import -window root "$work/start.png" || fail "no screenshot"

read -r width height < <(identify -format '%w %h\n' "$work/start.png")
# The scripts scale the camera by the screen height S: a point P of the world
# is at S (20 P - L) on the screen, L the view's top-left.
scale=$(awk "BEGIN { print $height / 1024 }")
screen() { awk "BEGIN { printf \"%d %d\\n\", $scale * (20 * $1 - $left), $scale * (20 * $2 - $top) }"; }
read -r bx by < <(screen "$bird_x" "$bird_y")
read -r tl tt < <(screen "$tower_left" "$tower_top")
read -r tr tb < <(screen "$tower_right" 0)

# pixel PICTURE X Y: "R G B" at (X, Y).
pixel() {
  convert "$work/$1[1x1+$2+$3]" -depth 8 rgb:- | od -An -tu1 | awk '{ print $1, $2, $3 }'
}
# near "R G B" "R G B" [LIMIT]: within LIMIT (12) per channel (blending).
near() {
  awk -v a="$1" -v b="$2" -v limit="${3:-12}" 'BEGIN { split(a, x); split(b, y)
    for (i = 1; i <= 3; i++) if (x[i] - y[i] > limit || y[i] - x[i] > limit) exit 1 }'
}
deviation=$(convert "$work/start.png" -format '%[fx:standard_deviation]' info:)
awk "BEGIN { exit !($deviation > 0.05) }" || fail "the level's picture is uniform (deviation $deviation)"
sky=$(pixel start.png $((width / 2)) 8)
# The sky fades from the theme's colour, a little above the view, to the horizon.
near "$sky" "$sky_colour" 20 || fail "sky colour at ($((width / 2)), 8) is $sky, not $sky_colour"
ground=$(pixel start.png $((width / 2)) $((height - 20)))
near "$ground" "$ground_colour" || fail "ground colour at ($((width / 2)), $((height - 20))) is $ground, not $ground_colour"
bird=$(pixel start.png "$bx" "$by")
near "$bird" "220 40 40" || fail "bird colour at ($bx, $by) is $bird"

# Pull the bird 150 px back and 60 px down in steps, and let go.
timeout 10 xdotool mousemove "$bx" "$by" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  timeout 10 xdotool mousemove "$((bx - 15 * step))" "$((by + 6 * step))"
  sleep 0.05
done
# A loaded machine runs few frames a second, and the game's time per frame is bounded: let go once
# the bird is seen pulled from its place, and look at the tower until the bird has reached it.
pulled=
for _ in $(seq 60); do
  timeout 20 /usr/bin/import -window root "$work/pulled.png" || fail "no screenshot"
  near "$(pixel pulled.png "$bx" "$by")" "220 40 40" || { pulled=1; break; }
  sleep 0.5
done
[[ -n $pulled ]] || fail "the bird at ($bx, $by) was not pulled from its place"
timeout 10 xdotool mouseup 1

area="$((tr - tl))x$((tb - tt))+$tl+$tt"
changed=0
for _ in $(seq 90); do
  sleep 1
  timeout 20 /usr/bin/import -window root "$work/after.png" || fail "no second screenshot"
  changed=$(compare -metric AE -fuzz 5% "$work/start.png[$area]" "$work/after.png[$area]" null: 2>&1 || true)
  ((${changed%.*} > 400)) && break
done
((${changed%.*} > 400)) || fail "the tower's area ($area) changed in only $changed pixels"

# The key goes to the focused window: make sure it is the game's.
timeout 10 xdotool search --name '^Plumora Kez Zoziv$' windowactivate --sync >/dev/null 2>&1 || true
timeout 10 xdotool key Escape
poll 30 ended "$pid" || fail "still running 30 s after Escape"
status=0
wait "$pid" || status=$?
pid=
((status == 0)) || fail "the game ended with $status"

settings="$HOME/.local/share/Zarmo/Plumora Kez Zoziv Version/settings.lua"
[[ -f $settings ]] || fail "no $settings"
decrypt save "$settings" "$work/settings.lua" || fail "settings.lua does not decrypt with the save key"
score=$(field "$work/settings.lua" lastScore)
awk "BEGIN { exit !($score > 0) }" || fail "lastScore is $score"
echo "end-to-end: bird at ($bx, $by), tower area changed in $changed pixels, last score $score"
