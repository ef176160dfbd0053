#!/bin/bash
# Synthesises the game's sounds into OUT as WAV files in exactly the format of
# the game's audio output (mono, 16 bits, 22050 Hz: the mixer converts nothing).
# -R fixes sox's dither and noise seeds, so two runs give the same bytes.
# usage: make-sounds.sh OUT
set -euo pipefail
out=$1
mkdir -p "$out"

# sound NAME EFFECTS...: sox's synth and effects into OUT/NAME.wav.
sound() {
  local name=$1
  shift
  sox -R -n -r 22050 -c 1 -b 16 "$out/$name.wav" "$@"
}

# Every sound is as loud as it goes without clipping; the game balances them
# by the mixer's track volumes (gamelogic.lua).

# Loops the game plays while round objects roll (wood, stone, glass): they
# start and end on a tremolo low, so the seam is quiet. Compressed, so that
# the small volumes the game gives rolling still carry.
sound wood_rolling synth 1 brownnoise gain -12 lowpass 400 tremolo 6 60 compand 0.02,0.2 -60,-40,-30,-10 norm -1
sound rock_rolling synth 1 brownnoise gain -12 lowpass 250 tremolo 9 70 compand 0.02,0.2 -60,-40,-30,-10 norm -1
sound light_rolling synth 1 pinknoise gain -12 highpass 2000 lowpass 6000 tremolo 12 80 \
  compand 0.02,0.2 -60,-40,-30,-10 norm -1

sound launch synth 0.4 pinknoise band -n 1500 800 fade q 0.05 0.4 0.3 norm -1
sound wood_hit synth 0.18 pluck 110 fade q 0.002 0.18 0.15 norm -1
sound stone_hit synth 0.25 brownnoise lowpass 500 fade q 0.002 0.25 0.22 norm -1
sound glass_hit synth 0.4 pluck 2400 fade q 0.001 0.4 0.35 norm -1
# A block breaking: a crack longer and rougher than its hit.
sound wood_break synth 0.35 brownnoise lowpass 1500 tremolo 25 90 fade q 0.001 0.35 0.3 norm -1
sound stone_break synth 0.5 brownnoise lowpass 700 tremolo 18 90 fade q 0.001 0.5 0.45 norm -1
sound glass_break synth 0.6 whitenoise gain -6 highpass 2500 tremolo 35 95 fade q 0.001 0.6 0.55 norm -1
sound pig_pop synth 0.12 sine 600-1200 fade q 0.005 0.12 0.08 norm -1
sound level_won synth 0.9 square 523-1047 gain -6 lowpass 3000 tremolo 8 90 fade q 0.01 0.9 0.3 norm -1
sound level_failed synth 0.9 square 392-196 gain -6 lowpass 2000 tremolo 5 60 fade q 0.01 0.9 0.4 norm -1
