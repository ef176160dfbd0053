#!/bin/bash
# scene_parity.sh DIR [SIZE [LEAST]]: every frame the OpenGL 2.0 context kept under DIR/GL2
# must match the fixed-function context's frame of the same name under
# DIR/GL1, as ImageMagick's compare measures: at most 1 per channel (PAE 257
# in 16-bit units), and the differing pixels are reported (AE). Frames are
# SIZE (64x48 unless given); at least LEAST frames (10) must be compared.
set -u
dir=$1
size=${2:-64x48}
least=${3:-10}
status=0
count=0
for gl2 in "$dir"/GL2/*.rgb; do
  name=$(basename "$gl2" .rgb)
  gl1="$dir/GL1/$name.rgb"
  [[ -f $gl1 ]] || { echo "FAIL: $name: no fixed-function frame"; status=1; continue; }
  count=$((count + 1))
  pae=$(/usr/bin/compare -metric PAE -size "$size" -depth 8 "rgb:$gl2" "rgb:$gl1" null: 2>&1 | cut -d' ' -f1)
  ae=$(/usr/bin/compare -metric AE -size "$size" -depth 8 "rgb:$gl2" "rgb:$gl1" null: 2>&1)
  echo "$name: AE $ae PAE $pae"
  awk -v p="$pae" 'BEGIN { exit !(p <= 257) }' || { echo "FAIL: $name differs by more than 1"; status=1; }
done
[[ $count -ge $least ]] || { echo "FAIL: only $count frames to compare"; status=1; }
exit $status
