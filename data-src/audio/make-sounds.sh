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

# Loops the game plays while round objects roll (wood, stone, glass): they
# start and end on a tremolo low, so the seam is quiet.
sound wood_rolling synth 1 brownnoise lowpass 400 tremolo 6 60 norm -8
sound rock_rolling synth 1 brownnoise lowpass 250 tremolo 9 70 norm -6
sound light_rolling synth 1 pinknoise highpass 2000 lowpass 6000 tremolo 12 80 norm -14

sound launch synth 0.4 pinknoise band -n 1500 800 fade q 0.05 0.4 0.3 norm -4
sound wood_hit synth 0.18 pluck 110 fade q 0.002 0.18 0.15 norm -3
sound stone_hit synth 0.25 brownnoise lowpass 500 fade q 0.002 0.25 0.22 norm -3
sound glass_hit synth 0.4 pluck 2400 fade q 0.001 0.4 0.35 norm -5
sound pig_pop synth 0.12 sine 600-1200 fade q 0.005 0.12 0.08 norm -3
sound level_won synth 0.9 square 523-1047 vol 0.5 lowpass 3000 tremolo 8 90 fade q 0.01 0.9 0.3 norm -6
