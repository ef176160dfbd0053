#!/bin/bash
# Builds the game's data folder twice, each time into a fresh tree, with the
# build's own tools, and expects the two trees and the build's data folder to
# hold the same bytes.
# usage: data_rebuild.sh SOURCE_DIR ZO3DTOOL ZO_CRYPT BUILT_DATA_DIR
set -euo pipefail
source_dir=$1 zo3dtool=$2 zo_crypt=$3 built=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tools' leak check costs half a second a run; other tests cover them.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# build NAME ZO3DTOOL ZO_CRYPT
build() {
  cmake -S "$source_dir/data-src" -B "$work/$1" -DZO3DTOOL="$2" -DZO_CRYPT="$3" >"$work/$1.log" 2>&1 &&
    cmake --build "$work/$1" >>"$work/$1.log" 2>&1 || { cat "$work/$1.log"; return 1; }
}
build one "$zo3dtool" "$zo_crypt" & first=$!
# The second names the tools relative to the folder it runs in, as a user may.
(cd "$(dirname "$zo3dtool")" &&
  build two "$(realpath --relative-to=. "$zo3dtool")" "$(realpath --relative-to=. "$zo_crypt")") & second=$!
wait $first
wait $second

diff -r "$work/one/data" "$work/two/data"
count=0
while IFS= read -r -d '' file; do
  name=${file#"$work/one/data/"}
  cmp "$file" "$built/$name"
  count=$((count + 1))
done < <(find "$work/one/data" -type f -print0)
echo "$count files alike in both rebuilds and the build"
