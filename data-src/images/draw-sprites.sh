#!/bin/bash
# Draws every sprite of the game's sheet as one PNG in OUT (flat colours, simple
# shapes), plus the 256 x 256 stone texture in OUT/stone, ready for
# "zo3dtool pack-sprites --dir". Same input, same bytes: no dates in the files.
# usage: draw-sprites.sh OUT
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/game" "$out/stone"
cp "$here/pivots" "$out/game/pivots"

# Every picture is drawn by one convert run at the end (one process is much
# faster than sixty): each adds its own "( ... -write FILE +delete )" group,
# whose settings (fill, stroke) end with it.
pictures=()

# picture FILE CANVAS DRAWING...: a picture drawn on a canvas ("-size W H xc:none").
picture() {
  local file=$1
  shift
  pictures+=('(' "$@" -write "$out/$file" +delete ')')
}

# sprite NAME W H DRAWING...: a transparent W x H sprite with the drawing on it.
sprite() {
  local name=$1 w=$2 h=$3
  shift 3
  picture "game/$name.png" -size "${w}x${h}" xc:none "$@"
}

# The materials: fill and outline.
declare -A fill=([WOOD]='rgb(190,130,60)' [STONE]='rgb(140,140,150)' [GLASS]='rgba(170,220,240,0.7)')
declare -A edge=([WOOD]='rgb(120,75,30)' [STONE]='rgb(90,90,100)' [GLASS]='rgb(100,170,210)')

for m in WOOD STONE GLASS; do
  for size in 1X1:20:20 2X1:40:20 2X2:40:40 4X1:80:20 8X1:160:20; do
    IFS=: read -r n w h <<<"$size"
    sprite "${m}_$n" "$w" "$h" -fill "${fill[$m]}" -stroke "${edge[$m]}" -strokewidth 2 \
      -draw "rectangle 1,1 $((w - 2)),$((h - 2))"
  done
  sprite "${m}_CIRCLE" 40 40 -fill "${fill[$m]}" -stroke "${edge[$m]}" -strokewidth 2 \
    -draw 'circle 19.5,19.5 19.5,1.5' -draw 'circle 19.5,19.5 19.5,10'
  sprite "${m}_TRIANGLE" 40 40 -fill "${fill[$m]}" -stroke "${edge[$m]}" -strokewidth 2 \
    -draw 'polygon 1,38 38,38 1,1'
  sprite "${m}_HEXAGON" 40 40 -fill "${fill[$m]}" -stroke "${edge[$m]}" -strokewidth 2 \
    -draw 'polygon 1,19.5 10.5,3.5 28.5,3.5 38,19.5 28.5,35.5 10.5,35.5'
done

# Birds, pigs and smoke are drawn on a 100 x 100 design, scaled to their size
# (under 100 pixels).
design() { printf 'scale 0.%02d,0.%02d' "$1" "$1"; }

# bird NAME SIZE COLOUR: a round body with one eye and a beak, looking right.
bird() {
  local name=$1 d=$2 colour=$3
  local k
  k=$(design "$d")
  sprite "$name" "$d" "$d" -fill "$colour" -stroke 'rgb(60,20,20)' -strokewidth 3 -draw "$k circle 50,50 50,3" \
    -stroke none -fill white -draw "$k circle 65,38 65,26" -fill black -draw "$k circle 69,38 69,32" \
    -fill 'rgb(250,170,30)' -draw "$k polygon 78,50 99,58 78,66"
}
bird BIRD_RED 40 'rgb(220,40,40)'
bird BIRD_YELLOW 36 'rgb(240,210,40)'
bird BIRD_BLUE 28 'rgb(60,120,220)'

# pig NAME SIZE: a green ball with a snout and two eyes.
pig() {
  local name=$1 d=$2
  local k
  k=$(design "$d")
  sprite "$name" "$d" "$d" -fill 'rgb(100,200,80)' -stroke 'rgb(40,110,30)' -strokewidth 3 \
    -draw "$k circle 50,50 50,3" -fill 'rgb(140,225,110)' -draw "$k ellipse 50,60 17,12 0,360" \
    -stroke none -fill white -draw "$k circle 32,35 32,25" -draw "$k circle 68,35 68,25" \
    -fill black -draw "$k circle 34,36 34,31" -draw "$k circle 66,36 66,31"
}
pig PIG 40
pig PIG_SMALL 30

# Fixed parts of a level.
sprite STATIC_8X1 160 20 -fill 'rgb(80,80,90)' -stroke 'rgb(50,50,60)' -strokewidth 2 -draw 'rectangle 1,1 158,18'
sprite STATIC_2X2 40 40 -fill 'rgb(80,80,90)' -stroke 'rgb(50,50,60)' -strokewidth 2 -draw 'rectangle 1,1 38,38'
# The mask of a textured wall block: solid to its edges, so the blocks of a wall join.
sprite WALL_2X2 40 40 -fill white -draw 'rectangle 0,0 39,39'
sprite SIGN 60 40 -fill "${fill[WOOD]}" -stroke "${edge[WOOD]}" -strokewidth 3 -draw 'roundrectangle 2,2 57,37 5,5' \
  -strokewidth 2 -draw 'line 12,14 48,14' -draw 'line 12,26 40,26'
sprite ROPE_LINK 8 20 -fill 'rgb(150,110,60)' -stroke 'rgb(100,70,35)' -strokewidth 1 -draw 'roundrectangle 1,0 6,19 3,3'

# Scenery: the sky fades from clear at the top, where the theme's sky colour
# (the frame's clear colour) shows through, to the horizon: no edge above it.
picture game/SKY_TILE.png -size 256x256 'gradient:rgba(200,230,250,0)-rgba(200,230,250,1)'
# The hills repeat every 256 pixels: a hill crossing one edge comes back in at the other.
sprite HILLS_TILE 256 128 -fill 'rgb(90,160,70)' -draw 'ellipse 64,128 90,70 180,360' \
  -draw 'ellipse 320,128 90,70 180,360' -draw 'ellipse 192,128 80,45 180,360' -draw 'ellipse -64,128 80,45 180,360' \
  -draw 'ellipse 256,128 40,30 180,360' -draw 'ellipse 0,128 40,30 180,360'
# ground_tile NAME SOIL STONES: grass over the soil, which is the theme's ground colour
# (the fill below the tile), so that the tile's foot joins it.
ground_tile() {
  sprite "$1" 128 64 -fill "$2" -draw 'rectangle 0,0 127,63' -fill 'rgb(80,170,60)' -draw 'rectangle 0,0 127,9' \
    -fill "$3" -draw 'ellipse 30,30 8,4 0,360' -draw 'ellipse 90,46 10,5 0,360' -draw 'ellipse 64,22 5,3 0,360'
}
ground_tile GROUND_TILE 'rgb(120,80,40)' 'rgb(100,65,30)'
ground_tile GROUND_TILE_STONE 'rgb(95,90,85)' 'rgb(75,72,68)'
ground_tile GROUND_TILE_DUSK 'rgb(70,50,40)' 'rgb(55,38,30)'
sprite CLOUD_1 128 64 -fill white -draw 'ellipse 40,40 32,20 0,360' -draw 'ellipse 72,28 36,24 0,360' \
  -draw 'ellipse 96,42 28,18 0,360'
sprite CLOUD_2 96 48 -fill 'rgb(245,248,255)' -draw 'ellipse 30,30 24,15 0,360' -draw 'ellipse 60,24 30,18 0,360'
sprite SUN 80 80 -fill 'rgb(255,220,60)' -draw 'circle 39.5,39.5 39.5,2' -fill 'rgb(255,240,150)' -draw 'circle 39.5,39.5 39.5,16'

# The slingshot: post and back arm; the front arm is drawn over the bird.
sprite SLINGSHOT_BACK 24 120 -fill 'rgb(110,70,30)' -stroke 'rgb(70,45,20)' -strokewidth 1.5 \
  -draw 'polygon 7,119 17,119 16,36 23,2 17,1 12,30 6,1 1,2 8,36'
sprite SLINGSHOT_FRONT 20 40 -fill 'rgb(130,85,40)' -stroke 'rgb(70,45,20)' -strokewidth 1.5 \
  -draw 'polygon 1,39 8,39 19,2 12,1'

# Names the engine draws itself: trajectory dots, the puffs, the window resizer.
sprite TRAIL_WHITE_1 10 10 -fill white -draw 'circle 4.5,4.5 4.5,0.5'
sprite TRAIL_WHITE_2 8 8 -fill white -draw 'circle 3.5,3.5 3.5,0.5'
sprite TRAIL_WHITE_3 6 6 -fill white -draw 'circle 2.5,2.5 2.5,0.5'
sprite BIRD_SPECIAL 16 16 -fill 'rgba(255,255,255,0.85)' -draw 'circle 7.5,7.5 7.5,1' -fill white -draw 'circle 6,6 6,3'
sprite MAC_BTN_RESIZER 16 16 -stroke 'rgb(120,120,120)' -strokewidth 1.5 \
  -draw 'line 15,3 3,15' -draw 'line 15,8 8,15' -draw 'line 15,12 12,15'

# Particle frames.
sprite WOOD_CHIP_1 10 6 -fill "${fill[WOOD]}" -stroke "${edge[WOOD]}" -strokewidth 1 -draw 'rectangle 0,0 9,5'
sprite WOOD_CHIP_2 8 8 -fill "${fill[WOOD]}" -stroke "${edge[WOOD]}" -strokewidth 1 -draw 'polygon 0,7 7,5 3,0'
sprite STONE_CHIP_1 8 8 -fill "${fill[STONE]}" -stroke "${edge[STONE]}" -strokewidth 1 -draw 'polygon 0,4 3,0 7,2 6,7 2,7'
sprite GLASS_SHARD_1 10 10 -fill "${fill[GLASS]}" -stroke "${edge[GLASS]}" -strokewidth 1 -draw 'polygon 0,9 9,6 4,0'
sprite GLASS_SHARD_2 8 8 -fill "${fill[GLASS]}" -stroke "${edge[GLASS]}" -strokewidth 1 -draw 'polygon 0,0 7,3 2,7'
sprite FEATHER_RED 14 6 -fill 'rgb(220,40,40)' -draw 'ellipse 6.5,2.5 6.5,2.5 0,360'
sprite FEATHER_YELLOW 14 6 -fill 'rgb(240,210,40)' -draw 'ellipse 6.5,2.5 6.5,2.5 0,360'
sprite FEATHER_BLUE 14 6 -fill 'rgb(60,120,220)' -draw 'ellipse 6.5,2.5 6.5,2.5 0,360'
# The smoke puff grows and fades over four frames.
frame=1
for step in 16:0.9 24:0.7 32:0.5 40:0.3; do
  IFS=: read -r d a <<<"$step"
  sprite "SMOKE_$frame" "$d" "$d" -fill "rgba(235,235,235,$a)" -draw "$(design "$d") circle 50,50 50,1"
  frame=$((frame + 1))
done

# Interface.
star='polygon 24,2 29.6,16.3 45,17.2 33.1,27 37,42 24,33.6 11,42 14.9,27 3,17.2 18.4,16.3'
sprite STAR_FULL 48 48 -fill 'rgb(255,210,0)' -stroke 'rgb(150,100,0)' -strokewidth 2 -draw "$star"
sprite STAR_EMPTY 48 48 -fill 'rgba(90,90,90,0.5)' -stroke 'rgb(60,60,60)' -strokewidth 2 -draw "$star"
# The pointer: a white dot with a dark ring, seen on the sky and on the ground.
sprite CURSOR 14 14 -fill white -stroke 'rgb(20,20,20)' -strokewidth 2 -draw 'circle 6.5,6.5 6.5,1.5'
sprite BUTTON 380 56 -fill 'rgb(70,140,60)' -stroke white -strokewidth 3 -draw 'roundrectangle 2,2 377,53 12,12'

# The stone texture: bricks 64 x 32 in rows shifted by half a brick, so that
# 256 x 256 tiles without a seam. The shades repeat in a fixed pattern.
# bricks COLUMNS ROWS: the drawing of that many bricks from the top left, in "draw".
shades=(128 138 120 146 132 116 142 124)
bricks() {
  draw=()
  local row col x y s shift_x
  for ((row = 0; row < $2; row++)); do
    y=$((row * 32))
    shift_x=$(((row % 2) * 32))
    for ((col = 0; col < $1; col++)); do
      x=$((col * 64 - shift_x))
      s=${shades[$(((row * 3 + col * 5) % 8))]}
      draw+=(-fill "rgb($s,$s,$((s + 8)))" -draw "rectangle $((x + 2)),$((y + 2)) $((x + 61)),$((y + 29))")
    done
  done
}
bricks 5 8
picture stone/STONE_TEXTURE.png -size 256x256 'xc:rgb(85,85,92)' "${draw[@]}"
# The score panel: a stone slab, darker inside its rim so that white text reads on it.
bricks 6 3
picture game/SCORE_PANEL.png -size 320x90 'xc:rgb(85,85,92)' "${draw[@]}" -fill 'rgba(0,0,0,0.35)' \
  -draw 'rectangle 4,4 315,85'

/usr/bin/convert -respect-parentheses -depth 8 -define png:exclude-chunks=date,time "${pictures[@]}" -size 1x1 xc:none null:
