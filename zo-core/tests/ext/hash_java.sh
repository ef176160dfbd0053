#!/bin/bash
# The string hash against Java's String.hashCode, which it equals for ASCII keys.
set -euo pipefail
probe=$1
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/keys.txt" <<'KEYS'

a
z
abc
res
images
fonts/default.fnt
images/sprite_01.png
images/sprite_02.png
audio/music/theme.mp3
localization/en_EN.lua
levels/level_1_01.lua
levels/level_12_21.lua
scripts/gamelogic.lua
shaders/sprite.fx
TEXTS_BASIC
en_EN
keyPressed
keyReleased
keyHold
cursor
touches
multitouchSweep
multitouchZoom
update
draw
gamePaused
gameResumed
birdCollision
blockCollision
highscores.lua
settings.lua
bundleIndex.idx
The quick brown fox jumps over the lazy dog
0123456789
~!@#$%^&*()_+`-={}|[]:;'<>?,./
hello world
Hello World
polygenelubricants
Aa
BB
AaAa
BBBB
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ
tab	separated	key
 leading and trailing spaces 
SPRITE_BIRD_RED_1
SPRITE_PIG_KING_HELMET_DAMAGED_3
KEYS

# The virtual machine keeps no performance data: it goes to /tmp/hsperfdata_$USER, whatever TMPDIR says.
java -XX:-UsePerfData "$here/HashPeer.java" < "$work/keys.txt" > "$work/java.txt"
"$probe" hash < "$work/keys.txt" > "$work/ours.txt"
test "$(wc -l < "$work/ours.txt")" -eq "$(wc -l < "$work/keys.txt")"
diff "$work/java.txt" "$work/ours.txt"
