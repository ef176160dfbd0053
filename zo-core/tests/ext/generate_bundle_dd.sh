#!/bin/bash
# Every record that generate-bundle writes names the bytes of its file in the bundle.
set -euo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p data/images data/levels/deep
head -c 1234 /dev/urandom > data/images/title.png
head -c 1 /dev/urandom > data/images/dot.png
: > data/empty.txt
head -c 40000 /dev/urandom > data/levels/1.lua
head -c 999 /dev/urandom > data/levels/deep/x.bin
"$probe" generate-bundle "$work/data/bundleIndex.idx" "$work/data/data.bnd" "$work/data/*" "$work/data/"

records=0
while IFS=, read -r bundle name offset size; do
    dd if="data/$bundle" bs=1 skip="$offset" count="$size" status=none | cmp - "data/$name"
    records=$((records + 1))
done < data/bundleIndex.idx
files=$(find data -type f ! -name bundleIndex.idx ! -name data.bnd | wc -l)
test "$records" -eq "$files"
test "$(stat -c %s data/data.bnd)" -eq $((1234 + 1 + 40000 + 999))
