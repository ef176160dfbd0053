#!/bin/bash
# Entries of a bundle packed by cat and indexed by printf read back through the bundle.
set -euo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p src data
printf 'first file\n' > src/a.bin
head -c 3000 /dev/urandom > src/b.bin
: > src/empty.bin
head -c 777 /dev/urandom > src/c.bin
cat src/a.bin src/b.bin src/empty.bin src/c.bin > data/data.bnd
sa=$(stat -c %s src/a.bin); sb=$(stat -c %s src/b.bin); sc=$(stat -c %s src/c.bin)
printf 'data.bnd,img/a.bin,0,%s\r\n\ndata.bnd,,img/b.bin,%s,%s\ndata.bnd,img/empty.bin,%s,0\ndata.bnd,snd/c.bin,%s,%s\n' \
    "$sa" "$sa" "$sb" $((sa + sb)) $((sa + sb)) "$sc" > data/bundleIndex.idx
for entry in img/a.bin img/b.bin img/empty.bin snd/c.bin; do
    "$probe" bundle-cat data/bundleIndex.idx data "$entry" | cmp - "src/$(basename "$entry")"
done
